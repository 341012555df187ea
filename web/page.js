// The page around the game: checks WebGL 2, holds the store against a second tab, keeps the saves in
// IndexedDB, shows the download's progress, and starts the game with the phone's platform.
'use strict';

(function () {
    const SAVE_DIR = '/save'; // the game's data directory is $XDG_DATA_HOME/islehold
    // How often what the game holds is copied into IndexedDB (tests stretch it to see the hide path).
    const PERSIST_EVERY_MS = Number(new URLSearchParams(location.search).get('persistEvery')) || 2000;
    const LOCK_NAME = 'islehold-store';

    const canvas = document.getElementById('canvas');
    const loading = document.getElementById('loading');
    const progress = document.getElementById('progress');
    const statusLine = document.getElementById('status');
    const message = document.getElementById('message');
    const notice = document.getElementById('notice');

    // What tests and measurements read: the game's output lines, its exit code, the page's state.
    const page = (window.islehold = {
        output: [],
        errors: [],
        state: 'loading',
        saving: false,
        exitCode: null,
        timings: { start: performance.now() },
        frames: 0,
        frameTimes: [],
        persisted: 0,
    });

    function fail(text, state) {
        page.state = state;
        loading.hidden = true;
        message.textContent = text;
        message.hidden = false;
        canvas.hidden = true;
    }

    function warn(text) {
        notice.textContent = text;
        notice.hidden = false;
    }

    function platformOf(userAgent) {
        if (/Android/i.test(userAgent)) return 'android';
        if (/iPhone|iPad|iPod/i.test(userAgent)) return 'ios';
        // iPadOS asks for the desktop site but still has a touch screen.
        if (/Macintosh/i.test(userAgent) && navigator.maxTouchPoints > 1) return 'ios';
        return 'desktop';
    }

    function gameArguments() {
        const asked = new URLSearchParams(location.search).get('args');
        const args = asked ? asked.split(' ').filter(word => word.length > 0) : [];
        // `prefs ...` edits the saves and takes no game options. The data files are preloaded at /content.
        if (args[0] === 'prefs') return args;
        if (!args.includes('--platform')) args.push('--platform', platformOf(navigator.userAgent));
        if (!args.includes('--content')) args.push('--content', '/content');
        return args;
    }

    function hasWebGL2() {
        try {
            return !!document.createElement('canvas').getContext('webgl2');
        } catch (e) {
            return false;
        }
    }

    // Private modes, blocked storage and some embedded browsers refuse IndexedDB: the game then plays
    // from memory and says so.
    function probeStorage() {
        return new Promise(resolve => {
            let request;
            try {
                if (!window.indexedDB) {
                    resolve('this browser offers no storage');
                    return;
                }
                request = indexedDB.open('islehold-probe');
            } catch (e) {
                resolve('storage is blocked (' + e.name + ')');
                return;
            }
            request.onerror = () => resolve('storage is blocked (' + (request.error ? request.error.name : '?') + ')');
            request.onsuccess = () => {
                request.result.close();
                resolve(null);
            };
        });
    }

    // Browsers hold sound until the player first touches the page.
    function resumeSoundOnFirstTouch() {
        const resume = () => {
            const sdl = window.Module && window.Module.SDL2;
            if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
            if (sdl && sdl.audioContext && sdl.audioContext.state === 'running') {
                for (const type of ['pointerdown', 'touchend', 'keydown'])
                    window.removeEventListener(type, resume, true);
            }
        };
        for (const type of ['pointerdown', 'touchend', 'keydown']) window.addEventListener(type, resume, true);
    }

    // A new pixel ratio (a zoom, a move to another screen) changes no size, so no resize event says so.
    function followPixelRatio() {
        const watch = () => {
            const query = matchMedia('(resolution: ' + devicePixelRatio + 'dppx)');
            query.addEventListener('change', () => {
                window.dispatchEvent(new Event('resize'));
                watch();
            }, { once: true });
        };
        watch();
    }

    function blockBrowserGestures() {
        const stop = event => event.preventDefault();
        // Long-press menus, pinch zoom (iOS gesture events), double-tap zoom and scrolling.
        document.addEventListener('contextmenu', stop);
        document.addEventListener('gesturestart', stop);
        document.addEventListener('dblclick', stop);
        document.addEventListener('touchmove', stop, { passive: false });
        document.addEventListener('touchstart', event => { if (event.touches.length > 1) event.preventDefault(); },
            { passive: false });
    }

    // Downloads the wasm with progress; the data file reports its own through setStatus.
    async function fetchWithProgress(url, onProgress) {
        const response = await fetch(url);
        if (!response.ok) throw new Error(url + ': ' + response.status);
        const total = Number(response.headers.get('Content-Length')) || 0;
        const reader = response.body.getReader();
        const chunks = [];
        let received = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            chunks.push(value);
            received += value.length;
            onProgress(received, total);
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const chunk of chunks) {
            bytes.set(chunk, at);
            at += chunk.length;
        }
        return bytes.buffer;
    }

    function startGame(storageProblem) {
        const Module = {};
        let persisting = false;
        let persistAgain = false;
        let saving = !storageProblem;
        let frameStart = null;
        const parts = { wasm: [0, 1], data: [0, 1] };
        const showProgress = () => {
            const done = parts.wasm[0] + parts.data[0];
            const total = parts.wasm[1] + parts.data[1];
            progress.style.width = Math.min(100, Math.round((100 * done) / total)) + '%';
        };

        // Copies the save folder into IndexedDB; one copy at a time, the latest state wins.
        function syncToStorage() {
            if (!saving) return;
            if (persisting) {
                persistAgain = true;
                return;
            }
            persisting = true;
            Module.FS.syncfs(false, error => {
                persisting = false;
                if (error) {
                    saving = false;
                    page.saving = false;
                    const full = error && (error.name === 'QuotaExceededError' || /quota/i.test(String(error)));
                    warn(full ? 'The browser\'s storage is full: progress is no longer saved.'
                        : 'Progress can no longer be saved (' + (error.name || error) + ').');
                    return;
                }
                page.persisted++;
                if (persistAgain) {
                    persistAgain = false;
                    syncToStorage();
                }
            });
        }
        Module.isleholdPersist = syncToStorage;
        // Commits what the game holds, then copies it out (through isleholdPersist above).
        const persistNow = () => {
            if (page.state === 'running' && Module._islehold_web_persist) Module._islehold_web_persist();
        };

        Object.assign(Module, {
            canvas,
            arguments: gameArguments(),
            print: line => {
                page.output.push(line);
                console.log(line);
            },
            printErr: line => {
                page.errors.push(line);
                console.warn(line);
            },
            setStatus: text => {
                const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
                if (m) {
                    parts.data = [Number(m[1]), Number(m[2])];
                    showProgress();
                }
            },
            preRun: [() => {
                Module.ENV.XDG_DATA_HOME = SAVE_DIR;
                Module.FS.mkdir(SAVE_DIR);
                for (const [path, text] of Object.entries(window.isleholdFiles || {})) Module.FS.writeFile(path, text);
                if (!saving) return;
                Module.FS.mount(Module.FS.filesystems.IDBFS, {}, SAVE_DIR);
                Module.addRunDependency('saves');
                Module.FS.syncfs(true, error => {
                    if (error) {
                        saving = false;
                        warn('Saved progress could not be read (' + (error.name || error) +
                            '): you can play, but nothing is saved.');
                    }
                    Module.removeRunDependency('saves');
                });
            }],
            onRuntimeInitialized: () => {
                page.state = 'running';
                page.saving = saving;
                page.timings.started = performance.now();
                Module.callMain(Module.arguments);
            },
            onExit: code => {
                page.exitCode = code;
                page.state = 'exited';
                syncToStorage(); // the store was committed and closed by the game's exit
                // A game that could not start says why on its error stream: the page shows the last line.
                if (code !== 0 && page.frames === 0 && !/[?&]args=/.test(location.search))
                    fail('The game could not start: ' + (page.errors[page.errors.length - 1] || 'status ' + code), 'exited');
            },
            // A windowed run that ends (its frames played, or the game quit) closes its window last.
            isleholdWindowClosed: () => {
                page.state = 'exited';
                syncToStorage();
            },
            onAbort: what => fail('The game stopped with an error: ' + what, 'crashed'),
            // Each frame's time on the main thread, from the display's call to the wait for the next
            // one (the last 600 frames; for measurements).
            isleholdFrameStart: () => {
                frameStart = performance.now();
            },
            isleholdFrameEnd: () => {
                const now = performance.now();
                if (frameStart !== null) {
                    page.frameTimes.push(now - frameStart);
                    if (page.frameTimes.length > 600) page.frameTimes.shift();
                }
                if (page.frames++ === 0) {
                    page.timings.firstFrame = now;
                    loading.hidden = true;
                }
            },
        });
        window.Module = Module;

        if (storageProblem)
            warn('This browser does not let the game save (' + storageProblem + '): you can play, but progress is not kept.');
        setInterval(persistNow, PERSIST_EVERY_MS);
        document.addEventListener('visibilitychange', () => {
            if (document.visibilityState === 'hidden') persistNow();
        });
        window.addEventListener('pagehide', persistNow);

        fetchWithProgress('islehold.wasm', (received, total) => {
            parts.wasm = [received, Math.max(total, received)];
            showProgress();
        }).then(wasm => {
            Module.wasmBinary = wasm;
            const script = document.createElement('script');
            script.src = 'islehold.js';
            script.onerror = () => fail('The game could not be downloaded. Check the connection and reload.', 'failed');
            document.body.appendChild(script);
        }, error => fail('The game could not be downloaded (' + error.message + '). Check the connection and reload.',
            'failed'));
    }

    async function main() {
        if (!hasWebGL2()) {
            fail('Islehold needs WebGL 2, which this browser does not offer (or has turned off). ' +
                'Try a current Chrome, Firefox or Safari.', 'no-webgl2');
            return;
        }
        blockBrowserGestures();
        followPixelRatio();
        resumeSoundOnFirstTouch();
        const storageProblem = await probeStorage();
        // One tab at a time on the saves: a second one would overwrite the first one's progress.
        if (!storageProblem && navigator.locks) {
            navigator.locks.request(LOCK_NAME, { ifAvailable: true }, lock => {
                if (!lock) {
                    fail('Islehold is already open in another tab. Close it there to play here.', 'second-tab');
                    return undefined;
                }
                startGame(null);
                return new Promise(() => {}); // held while this page lives
            });
            return;
        }
        startGame(storageProblem);
    }

    main();
})();
