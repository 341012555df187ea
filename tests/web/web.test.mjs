// The web build in Debian's Chromium: the same game as the native build, fingers that move the
// character, saves that outlive a hidden tab whose browser is killed, one tab at a time on the saves,
// and plain messages where WebGL 2 or storage is missing.
//
// ISLEHOLD_SITE: the built site (build/web/site); ISLEHOLD_NATIVE: the native game (build/debug/islehold).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launch, openGame, serve, waitFor } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.ISLEHOLD_SITE;
const native = process.env.ISLEHOLD_NATIVE;
const TOLERANCE = 1e-3;
const FAILED_STATES = ['crashed', 'failed', 'no-webgl2', 'second-tab'];

let server;
let url;

before(async () => {
    assert.ok(site && fs.existsSync(path.join(site, 'index.html')), 'ISLEHOLD_SITE must name the built site');
    ({ server, url } = await serve(path.resolve(site)));
});
after(() => server && server.close());

const readScript = name => fs.readFileSync(path.join(here, name), 'utf8');
const snapshots = lines => lines.filter(line => line.startsWith('{')).map(line => JSON.parse(line));

// The first place two snapshots part: numbers within TOLERANCE, everything else equal. The hash is
// left out: libm's last bits differ between glibc and emscripten.
function firstDifference(a, b, where = '') {
    if (typeof a === 'number' && typeof b === 'number')
        return Math.abs(a - b) <= TOLERANCE ? null : `${where}: ${a} vs ${b}`;
    if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || (a === null) !== (b === null))
        return `${where}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`;
    if (a === null || typeof a !== 'object') return a === b ? null : `${where}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`;
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    if (Array.isArray(a) && a.length !== b.length) return `${where}: ${a.length} entries vs ${b.length}`;
    for (const key of keys) {
        if (where === '' && key === 'hash') continue;
        if (!(key in a) || !(key in b)) return `${where}.${key}: only on one side`;
        const found = firstDifference(a[key], b[key], `${where}.${key}`);
        if (found) return found;
    }
    return null;
}

async function gameOutput(page) {
    return page.evaluate(() => window.islehold.output.slice());
}

async function waitForState(page, states, timeout = 120000) {
    await waitFor(page, wanted => wanted.includes(window.islehold.state), timeout, states);
    return page.evaluate(() => window.islehold.state);
}

// Waits until the game printed `count` snapshots (a windowed run's script dumps as it goes).
async function waitForSnapshots(page, count, timeout = 180000) {
    await waitFor(page, n => window.islehold.output.filter(l => l.startsWith('{')).length >= n ||
        ['crashed', 'failed'].includes(window.islehold.state), timeout, count);
    return snapshots(await gameOutput(page));
}

async function touchDrag(page, from, to, steps, holdMs) {
    const client = await page.target().createCDPSession();
    const point = (x, y) => [{ x, y, id: 1, radiusX: 5, radiusY: 5, force: 1 }];
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from.x, from.y) });
    for (let i = 1; i <= steps; i++) {
        const x = from.x + ((to.x - from.x) * i) / steps;
        const y = from.y + ((to.y - from.y) * i) / steps;
        await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(x, y) });
        await new Promise(resolve => setTimeout(resolve, 30));
    }
    await new Promise(resolve => setTimeout(resolve, holdMs));
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await client.detach();
}

test('a scripted run in the browser gives the native snapshots, floats within 1e-3', async () => {
    assert.ok(native && fs.existsSync(native), 'ISLEHOLD_NATIVE must name the native game');
    const script = readScript('play.script');
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'islehold-native-'));
    const scriptFile = path.join(dataDir, 'play.script');
    fs.writeFileSync(scriptFile, script);
    const nativeOut = execFileSync(native, ['--headless', '--platform', 'desktop', '--data-dir', path.join(dataDir, 'd'),
        '--script', scriptFile], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    fs.rmSync(dataDir, { recursive: true, force: true });
    const expected = snapshots(nativeOut.split('\n'));
    assert.ok(expected.length >= 5, 'the native run printed its snapshots');

    const { browser } = await launch();
    try {
        const page = await openGame(browser, url, {
            args: '--headless --platform desktop --script /play.script',
            files: { '/play.script': script },
        });
        assert.equal(await waitForState(page, ['exited', ...FAILED_STATES], 300000), 'exited');
        assert.equal(await page.evaluate(() => window.islehold.exitCode), 0);
        const web = snapshots(await gameOutput(page));
        assert.equal(web.length, expected.length, 'as many snapshots as natively');
        for (let i = 0; i < expected.length; i++) {
            const difference = firstDifference(web[i], expected[i]);
            assert.equal(difference, null, `snapshot ${i + 1} (frame ${expected[i].frame}) parts at ${difference}`);
        }
        // The run is not idle: it chopped a tree and carries its wood.
        assert.deepEqual(web[web.length - 1].stack.pieces, expected[expected.length - 1].stack.pieces);
        assert.ok(web[web.length - 1].stack.pieces.includes('wood'));
    } finally {
        await browser.close();
    }
});

test('a touch drag on a phone-sized page moves the character', async () => {
    const { browser } = await launch({ width: 390, height: 844, scale: 3 });
    try {
        const page = await openGame(browser, url, {
            mobile: true, width: 390, height: 844, scale: 3,
            args: '--platform android --script /look.script',
            // The drag happens while the 300 frames between the two snapshots play.
            files: { '/look.script': 'frames 30\ndump\nframes 300\ndump\nframes 100000\n' },
        });
        const canvasSize = () => page.evaluate(() => ({ w: document.getElementById('canvas').width,
            h: document.getElementById('canvas').height }));
        await waitFor(page, () => window.islehold.frames > 0);
        // The canvas fills the viewport at the device pixel ratio, and follows when it changes (the
        // rest plays at ratio 1: SwiftShader draws 3x3 pixels per point slowly).
        assert.deepEqual(await canvasSize(), { w: 390 * 3, h: 844 * 3 });
        await page.setViewport({ width: 360, height: 800, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
        await waitFor(page, () => document.getElementById('canvas').width === 360, 30000);
        assert.deepEqual(await canvasSize(), { w: 360, h: 800 });
        const [before] = await waitForSnapshots(page, 1);
        assert.equal(before.platform, 'android');
        await touchDrag(page, { x: 180, y: 480 }, { x: 180, y: 400 }, 8, 1000);
        const [, after] = await waitForSnapshots(page, 2);
        const dx = after.player.position[0] - before.player.position[0];
        const dz = after.player.position[2] - before.player.position[2];
        assert.ok(Math.hypot(dx, dz) > 1, `the character moved ${Math.hypot(dx, dz)} units`);
        assert.ok(dz > 0.5, 'dragging up the screen runs away from the camera');
    } finally {
        await browser.close();
    }
});

test('what the game holds when its tab is hidden survives the browser being killed', async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'islehold-profile-'));
    let expected;
    {
        const { browser } = await launch({ profile });
        // A player past the tutorial: before it, every start begins from scratch.
        const setup = await openGame(browser, url, { args: 'prefs set tutorial int 1' });
        assert.equal(await waitForState(setup, ['exited', ...FAILED_STATES]), 'exited');
        await waitFor(setup, () => window.islehold.persisted > 0, 20000);
        await setup.close();
        const page = await openGame(browser, url, {
            // No timed copies: only hiding the tab may save what follows.
            persistEvery: 3600000,
            args: '--platform desktop --script /chop.script',
            files: { '/chop.script': readScript('chop.script') + 'frames 100000\n' },
        });
        const [last] = await waitForSnapshots(page, 1);
        expected = last.prefs;
        // Carried wood is written to the store without a flush: only the hidden tab's copy keeps it.
        assert.match(expected.stacker_items.string, /^0(,0)*$/, 'the script carries wood');
        assert.equal(expected.tutorial.int, 1);
        const persisted = await page.evaluate(() => window.islehold.persisted);
        const other = await browser.newPage();
        await other.bringToFront(); // the game's tab is hidden now, as when a phone switches apps
        await waitFor(page, n => window.islehold.persisted > n, 20000, persisted);
        browser.process().kill('SIGKILL');
        await new Promise(resolve => browser.process().once('exit', resolve));
    }
    const { browser } = await launch({ profile });
    try {
        const page = await openGame(browser, url, { args: '--headless --platform desktop --frames 1 --dump-state' });
        assert.equal(await waitForState(page, ['exited', ...FAILED_STATES]), 'exited');
        const [reloaded] = snapshots(await gameOutput(page));
        assert.deepEqual(reloaded.prefs, expected);
    } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
});

test('a second tab on the same saves is refused with a message, the first plays on', async () => {
    const { browser } = await launch();
    try {
        const first = await openGame(browser, url);
        await waitFor(first, () => window.islehold.frames > 5, 120000);
        const second = await openGame(browser, url);
        assert.equal(await waitForState(second, ['second-tab', 'running']), 'second-tab');
        const text = await second.$eval('#message', element => (element.hidden ? '' : element.textContent));
        assert.match(text, /already open in another tab/);
        await first.bringToFront();
        const frames = await first.evaluate(() => window.islehold.frames);
        await waitFor(first, n => window.islehold.frames > n + 10, 60000, frames);
    } finally {
        await browser.close();
    }
});

test('without WebGL 2 or storage the page says so, and without storage the game still plays', async () => {
    const { browser } = await launch();
    try {
        const noGl = await browser.newPage();
        await noGl.evaluateOnNewDocument(() => {
            const original = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
                return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
            };
        });
        await noGl.goto(url);
        assert.equal(await waitForState(noGl, ['no-webgl2', 'running']), 'no-webgl2');
        assert.match(await noGl.$eval('#message', element => element.textContent), /needs WebGL 2/);

        const noStorage = await browser.newPage();
        await noStorage.evaluateOnNewDocument(() => {
            Object.defineProperty(window, 'indexedDB', {
                get() {
                    throw new DOMException('The user denied permission to access the database.', 'SecurityError');
                },
            });
        });
        await noStorage.goto(url);
        await waitFor(noStorage, () => window.islehold.frames > 10 || window.islehold.state !== 'running' &&
            window.islehold.state !== 'loading', 120000);
        assert.equal(await noStorage.evaluate(() => window.islehold.state), 'running');
        assert.equal(await noStorage.evaluate(() => window.islehold.saving), false);
        assert.match(await noStorage.$eval('#notice', element => element.textContent), /does not let the game save/);
    } finally {
        await browser.close();
    }
});
