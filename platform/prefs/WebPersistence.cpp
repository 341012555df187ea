// The web build's hook for keeping the saves: the page calls islehold_web_persist on a short timer,
// when the tab is hidden and when it is left. It commits what the game wrote so far into the store's
// file, then the page copies the save folder into IndexedDB (a hidden phone tab is killed, never
// closed). Native builds commit on the store's writer thread and need none of this.
#ifdef __EMSCRIPTEN__
#include "platform/prefs/Prefs.h"

#include <emscripten.h>

extern "C" EMSCRIPTEN_KEEPALIVE void islehold_web_persist() {
    if (platform::Prefs::Current()) platform::Prefs::Flush(); // on the web the store commits at once
    EM_ASM({
        if (Module.isleholdPersist) Module.isleholdPersist();
    });
}
#endif
