/*
 * Plays the game by itself and keeps the score. Run repeats one cycle: the brain turns the latest
 * facts into finger input, the session plays one frame, the facts are read again, and Observe
 * compares them with the frame before to count kills, deaths and cleared waves. The reports go out
 * as those counts and the game time advance, with a summary after the loop.
 */
#include "app/autoplay/Autoplay.h"

#include "app/GameSession.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

namespace {

constexpr double MINUTE = 60;

} // namespace

// Scans the Linux process status for its VmRSS line. The result stays 0 when the file cannot be
// opened or holds no such line; a line longer than the buffer arrives in pieces, which does no
// harm to the match.
int64_t Autoplay::ResidentKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    long long kilobytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %lld kB", &kilobytes) == 1) break;
    std::fclose(status);
    return kilobytes;
}

bool Autoplay::Run(GameSession& session, const Limits& limits) {
    session.RunFrames(1); // builds the scene
    facts.Read();
    // Game time is counted from here, so the frame that built the scene is in neither the seconds
    // nor the frame count.
    startTime = facts.time;
    int minutesReported = 0;
    while (!session.Stopped()) {
        if (limits.untilWave && stats.wavesCleared >= *limits.untilWave) break;
        if (limits.frames && stats.frames >= *limits.frames) break;
        // Float frame times add up to slightly more than the exact sum; only rounding down is guarded.
        if (limits.seconds && stats.seconds + 1e-6 >= *limits.seconds) break;

        // The input must be queued before the frame that is to play it, so each choice rests on
        // the facts of the frame before.
        brain.Step(facts, finger);
        const int64_t before = facts.frame;
        session.RunFrames(1);
        facts.Read();
        if (facts.frame == before) continue; // the session stopped before the frame
        ++stats.frames;
        stats.seconds = facts.time - startTime;
        Observe();
        // A loop, since one step of time may cross more than one minute mark. With 1 minute
        // reported, the next line is due at 120 seconds.
        while (stats.seconds >= (minutesReported + 1) * MINUTE)
            ReportMinute(++minutesReported);
    }
    ReportSummary(limits);
    // Only a wave target can make the run fail; ending on frames or seconds without one still
    // returns true.
    return !limits.untilWave || stats.wavesCleared >= *limits.untilWave;
}

// The was... fields and enemiesBefore hold the previous frame's values until they are overwritten
// here, so each comparison must come before its update. Going from 5 enemies to 3 during a wave
// adds 2 kills.
void Autoplay::Observe() {
    const bool alive = facts.sceneReady && !facts.endShown && facts.health > 0;
    // Counts the moment the end screen appears, so a screen that stays up for many frames is one
    // death.
    if (facts.endShown && !wasEnd) ++stats.deaths;
    wasEnd = facts.endShown;
    // Enemies leave the spawn parent only by dying; a reload takes them all, which is no kill.
    if (alive && facts.enemies.size() < enemiesBefore && wasWave)
        stats.kills += static_cast<int>(enemiesBefore - facts.enemies.size());
    enemiesBefore = facts.enemies.size();
    if (wasWave && !facts.waveActive && alive) {
        ++stats.wavesCleared;
        ReportWave();
    }
    // Stored as false while the player is dead, so a wave that vanishes with a reload is not taken
    // for a cleared one.
    wasWave = facts.waveActive && alive;
}

// The result may point into the weapon order's own string, so callers print it at once and do not
// keep it.
const char* Autoplay::GunName(int index) const {
    const OrvoTemplate::LevelManager* level = OrvoTemplate::LevelManager::instance.Get();
    const PlayerController* pc = level ? level->pc.Get() : nullptr;
    if (!pc || index < 0 || static_cast<size_t>(index) >= pc->weaponOrder.size()) return "none";
    return pc->weaponOrder[static_cast<size_t>(index)].c_str();
}

void Autoplay::ReportWave() {
    // A stream of its own keeps the fixed notation and precision from sticking to the caller's
    // report stream.
    std::ostringstream line;
    line << "autoplay: wave " << stats.wavesCleared << " cleared at " << std::fixed << std::setprecision(1)
         << stats.seconds << " s: money " << facts.Carried(AutoplayFacts::Kind::money) << ", guns "
         << GunName(facts.leftGun) << " + " << GunName(facts.rightGun) << ", health " << std::setprecision(0)
         << facts.health << ", kills " << stats.kills << "\n";
    report << line.str() << std::flush;
}

void Autoplay::ReportMinute(int minute) {
    report << "autoplay: minute " << minute << ": frames " << stats.frames << ", waves " << stats.wavesCleared
           << ", deaths " << stats.deaths << ", resident " << ResidentKilobytes() << " kB\n"
           << std::flush;
}

void Autoplay::ReportSummary(const Limits& limits) {
    std::ostringstream line;
    line << "autoplay: " << stats.wavesCleared;
    if (limits.untilWave) line << " of " << *limits.untilWave;
    line << " waves cleared in " << std::fixed << std::setprecision(1) << stats.seconds << " game seconds ("
         << stats.frames << " frames), " << stats.deaths << " deaths, " << stats.kills << " kills, money "
         << facts.Carried(AutoplayFacts::Kind::money) << ", guns " << GunName(facts.leftGun) << " + "
         << GunName(facts.rightGun) << ", health " << std::setprecision(0) << facts.health << ", resident "
         << ResidentKilobytes() << " kB\n";
    report << line.str() << std::flush;
}
