// What the browser tests and measurements share: a static server for the site on 127.0.0.1, and
// Debian's Chromium, headless with WebGL 2 on the CPU (SwiftShader), driven over DevTools.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
};

// Serves `root` on a free port of 127.0.0.1, gzipped when the browser accepts it (as a real host would).
export async function serve(root) {
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, 'http://127.0.0.1');
        const name = url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname);
        const file = path.join(root, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
        if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
            response.writeHead(404);
            response.end('not found');
            return;
        }
        const body = fs.readFileSync(file);
        const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
        if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
            const packed = zlib.gzipSync(body, { level: 6 });
            headers['Content-Encoding'] = 'gzip';
            headers['Content-Length'] = packed.length;
            response.writeHead(200, headers);
            response.end(packed);
        } else {
            headers['Content-Length'] = body.length;
            response.writeHead(200, headers);
            response.end(body);
        }
    });
    await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
    return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

export function findChromium() {
    for (const name of ['chromium', 'chromium-browser']) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
        } catch (e) {
            // try the next name
        }
    }
    throw new Error('no chromium on PATH (scripts/install-deps --web installs it)');
}

// A fresh browser with its own profile folder (`profile` to reuse one across a kill).
export async function launch({ profile, width = 540, height = 960, scale = 1 } = {}) {
    const userDataDir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'islehold-chromium-'));
    const args = [
        '--headless=new',
        '--use-gl=angle',
        '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader',
        '--ignore-gpu-blocklist',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--disable-quic',
        '--no-first-run',
        '--no-default-browser-check',
        '--disable-background-timer-throttling',
        '--disable-renderer-backgrounding',
        '--disable-backgrounding-occluded-windows',
        '--autoplay-policy=user-gesture-required',
        `--user-data-dir=${userDataDir}`,
        `--window-size=${width},${height}`,
    ];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // Chromium refuses root otherwise
    const browser = await puppeteer.launch({
        executablePath: findChromium(),
        args,
        headless: true,
        defaultViewport: { width, height, deviceScaleFactor: scale },
        protocolTimeout: 600000,
    });
    return { browser, userDataDir };
}

// Opens the page with the game's arguments, files written into its file system before it starts,
// and the page's persist interval.
export async function openGame(browser, url, { args, files, persistEvery, mobile = false, width = 540, height = 960, scale = 1 } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: mobile, hasTouch: mobile });
    if (files) await page.evaluateOnNewDocument(f => { window.isleholdFiles = f; }, files);
    const params = new URLSearchParams();
    if (args) params.set('args', args);
    if (persistEvery) params.set('persistEvery', String(persistEvery));
    const query = params.size ? '?' + params.toString() : '';
    await page.goto(url + query, { waitUntil: 'load' });
    return page;
}

export async function waitFor(page, predicate, timeout = 120000, arg = undefined) {
    await page.waitForFunction(predicate, { timeout, polling: 100 }, arg);
}
