// Measures the web build beside the native one, in one run: the site's files raw and gzipped, page
// load to the first frame, main-thread time per frame at 540 x 960 (Chromium, WebGL 2 on SwiftShader,
// against the native window on Mesa's software GL in SDL's offscreen driver), and game logic per
// frame (headless autoplay, web against native). Prints a Markdown report.
//
// ISLEHOLD_SITE: the built site; ISLEHOLD_NATIVE: a native release build of the game.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, openGame, serve, waitFor } from './browser.mjs';

const site = path.resolve(process.env.ISLEHOLD_SITE);
const native = process.env.ISLEHOLD_NATIVE;
const RUNS = Number(process.env.RUNS || 3);
const LOGIC_FRAMES = 3600; // one game minute of autoplay
const WINDOW_FRAMES = 600;

const median = values => {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const kib = bytes => (bytes / 1024).toFixed(0) + ' KiB';
const ms = value => value.toFixed(2) + ' ms';

function sizes() {
    const rows = [];
    let raw = 0;
    let packed = 0;
    for (const name of fs.readdirSync(site).sort()) {
        const body = fs.readFileSync(path.join(site, name));
        const gz = zlib.gzipSync(body, { level: 9 }).length;
        rows.push(`| ${name} | ${kib(body.length)} | ${kib(gz)} |`);
        raw += body.length;
        packed += gz;
    }
    rows.push(`| all | ${kib(raw)} | ${kib(packed)} (${(packed / 1048576).toFixed(2)} MiB) |`);
    return ['| file | raw | gzip -9 |', '|---|---|---|', ...rows].join('\n');
}

function nativeSeconds(args, env = {}) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'islehold-bench-'));
    const start = process.hrtime.bigint();
    execFileSync(native, [...args, '--data-dir', dir], { stdio: 'ignore', env: { ...process.env, ...env } });
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    fs.rmSync(dir, { recursive: true, force: true });
    return seconds;
}

// Per frame: the difference between a long and a one-frame run, so loading the scene drops out.
function nativeLogicPerFrame() {
    const long = median(Array.from({ length: RUNS }, () =>
        nativeSeconds(['--headless', '--autoplay', '--frames', String(LOGIC_FRAMES), '--platform', 'desktop'])));
    const short = median(Array.from({ length: RUNS }, () =>
        nativeSeconds(['--headless', '--autoplay', '--frames', '1', '--platform', 'desktop'])));
    return ((long - short) * 1000) / (LOGIC_FRAMES - 1);
}

function nativeWindowPerFrame() {
    const env = { SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' };
    const long = median(Array.from({ length: RUNS }, () =>
        nativeSeconds(['--autoplay', '--frames', String(WINDOW_FRAMES), '--platform', 'desktop'], env)));
    const short = median(Array.from({ length: RUNS }, () =>
        nativeSeconds(['--autoplay', '--frames', '60', '--platform', 'desktop'], env)));
    return ((long - short) * 1000) / (WINDOW_FRAMES - 60);
}

async function webLogicPerFrame(url) {
    const run = async frames => {
        const { browser } = await launch();
        try {
            const page = await openGame(browser, url, {
                args: `--headless --autoplay --frames ${frames} --platform desktop`,
            });
            await waitFor(page, () => window.islehold.state === 'exited', 600000);
            return await page.evaluate(() => performance.now() - window.islehold.timings.started);
        } finally {
            await browser.close();
        }
    };
    const long = median(await seriesOf(() => run(LOGIC_FRAMES)));
    const short = median(await seriesOf(() => run(1)));
    return (long - short) / (LOGIC_FRAMES - 1);
}

async function seriesOf(make) {
    const out = [];
    for (let i = 0; i < RUNS; i++) out.push(await make());
    return out;
}

// Load to first frame and the main thread's time per frame while the machine player plays.
async function webWindow(url) {
    const loads = [];
    const perFrame = [];
    for (let i = 0; i < RUNS; i++) {
        const { browser } = await launch({ width: 540, height: 960 });
        try {
            const page = await openGame(browser, url, { args: '--autoplay --platform desktop' });
            await waitFor(page, () => window.islehold.frames > 0, 120000);
            loads.push(await page.evaluate(() => window.islehold.timings.firstFrame));
            await waitFor(page, n => window.islehold.frames > n, 600000, 60 + WINDOW_FRAMES);
            perFrame.push(median(await page.evaluate(() => window.islehold.frameTimes.slice())));
        } finally {
            await browser.close();
        }
    }
    return { load: median(loads), frame: median(perFrame) };
}

const { server, url } = await serve(site);
try {
    const report = [];
    report.push('### Download', '', sizes(), '');
    console.error('measuring: frames in the page');
    const page = await webWindow(url);
    console.error('measuring: native frames');
    const nativeFrame = nativeWindowPerFrame();
    report.push('### Frames at 540 x 960 (median of ' + RUNS + ' runs, autoplay)', '',
        '| | web (Chromium, SwiftShader) | native (SDL offscreen, Mesa) |', '|---|---|---|',
        `| page load to first frame | ${ms(page.load)} | |`,
        `| main-thread time per frame | ${ms(page.frame)} | ${ms(nativeFrame)} |`, '');
    console.error('measuring: game logic');
    const webLogic = await webLogicPerFrame(url);
    const nativeLogic = nativeLogicPerFrame();
    report.push('### Game logic per frame (headless autoplay, ' + LOGIC_FRAMES + ' frames)', '',
        '| web | native | web / native |', '|---|---|---|',
        `| ${ms(webLogic)} | ${ms(nativeLogic)} | ${(webLogic / nativeLogic).toFixed(2)} |`, '');
    console.log(report.join('\n'));
} finally {
    server.close();
}
