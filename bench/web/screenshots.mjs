// Screenshots of the page as a phone (390 x 844 CSS pixels at ratio 3) and at 540 x 960: the island,
// the tutorial, a wave and the shop, into SHOTS_DIR (default: build/web/shots). For looking at, not
// for the repository.
import fs from 'node:fs';
import path from 'node:path';
import { launch, openGame, serve, waitFor } from './browser.mjs';

const site = path.resolve(process.env.ISLEHOLD_SITE);
const out = path.resolve(process.env.SHOTS_DIR || path.join(site, '..', 'shots'));
fs.mkdirSync(out, { recursive: true });

// Each scene: whether the tutorial is behind the player, and what the finger does first.
// Game seconds, not frames: a phone-sized page draws fewer frames a second here. Each ends with a
// snapshot, the page's cue for the screenshot.
const scenes = [
    { name: 'island', pastTutorial: true, script: 'wait 0.7\n' },
    { name: 'tutorial', pastTutorial: false, script: 'wait 0.7\n' },
    // Up the screen onto the wave pad, then wait for the enemies to come.
    { name: 'wave', pastTutorial: true, script: 'wait 0.3\ndown 270 480\nmove 270 560\nwait 1.4\nup\nwait 7\n' },
    // Down and right onto the gun shop's pad.
    { name: 'shop', pastTutorial: true, script: 'wait 0.3\ndown 270 480\nmove 330 420\nwait 1\nup\nwait 1.5\n' },
];
const sizes = [
    { tag: 'phone-390x844@3', width: 390, height: 844, scale: 3, mobile: true },
    { tag: '540x960', width: 540, height: 960, scale: 1, mobile: false },
];

const { server, url } = await serve(site);
try {
    const only = process.env.SCENES ? process.env.SCENES.split(',') : null; // e.g. SCENES=wave,shop
    for (const size of sizes) {
        for (const scene of scenes.filter(s => !only || only.includes(s.name))) {
            const { browser } = await launch(size);
            try {
                if (scene.pastTutorial) {
                    const setup = await openGame(browser, url, { args: 'prefs set tutorial int 1' });
                    await waitFor(setup, () => window.islehold.state === 'exited' && window.islehold.persisted > 0);
                    await setup.close();
                }
                const page = await openGame(browser, url, {
                    ...size,
                    args: '--script /scene.script',
                    files: { '/scene.script': scene.script + 'dump\nframes 100000\n' },
                });
                await waitFor(page, () => window.islehold.output.some(line => line.startsWith('{')), 600000);
                const file = path.join(out, `${size.tag}-${scene.name}.png`);
                await page.screenshot({ path: file });
                console.log(file);
            } finally {
                await browser.close();
            }
        }
    }
} finally {
    server.close();
}
