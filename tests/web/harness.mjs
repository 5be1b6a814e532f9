// What the browser test and the browser benchmark share: a bungeo-server serving the browser build
// on the loopback, the system's Chromium (headless, never a downloaded one), and the page's answers
// about the game (where an object is, the scene, the gold).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

export function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (!a.startsWith('--')) throw new Error(`unexpected argument ${a}`);
    const key = a.slice(2);
    if (i + 1 < argv.length && !argv[i + 1].startsWith('--')) {
      args[key] = argv[++i];
    } else {
      args[key] = true;
    }
  }
  return args;
}

/// Chromium on PATH or in BUNGEO_CHROMIUM.
export function findChromium() {
  if (process.env.BUNGEO_CHROMIUM) return process.env.BUNGEO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium on PATH (scripts/install-deps installs Debian\'s); or set BUNGEO_CHROMIUM');
}

/// Starts `server --web dist` on a free loopback port with a database of its own. Resolves to
/// { url, stop(), log() } once the server says where it listens.
export async function startServer(serverPath, dist) {
  if (!existsSync(join(dist, 'index.html'))) {
    throw new Error(`${dist} holds no browser build; run scripts/build-web`);
  }
  const dir = mkdtempSync(join(tmpdir(), 'bungeo-web-'));
  const child = spawn(resolve(serverPath),
    ['--listen', '127.0.0.1:0', '--db', join(dir, 'backend.sqlite'), '--web', resolve(dist)],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const url = await new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`bungeo-server did not start:\n${output}`)), 30000);
    const read = (chunk) => {
      output += chunk;
      const m = output.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (m) {
        clearTimeout(timer);
        ok(m[1]);
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`bungeo-server ended (${code}) before it listened:\n${output}`));
    });
  });
  return {
    url,
    log: () => output,
    stop: async () => {
      if (child.exitCode === null) {
        const ended = new Promise((ok) => child.on('exit', ok));
        child.kill('SIGTERM');
        await ended;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export async function launchBrowser() {
  const args = ['--disable-gpu', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--autoplay-policy=no-user-gesture-required'];
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

/// A portrait phone-sized page with touch, as the game is played.
export async function openPage(browser, url) {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  const lines = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(url);
  return { context, page, errors, lines };
}

export function sleep(ms) {
  return new Promise((ok) => setTimeout(ok, ms));
}

/// The game's own answers, through the functions the page exports (web/main.cpp).
export async function gameState(page) {
  return page.evaluate(() => {
    if (typeof Module === 'undefined' || !Module.calledRun || !Module.ccall) return null;
    return JSON.parse(Module.ccall('bungeo_state', 'string', [], []));
  });
}

export async function findBox(page, name) {
  return page.evaluate((n) => {
    if (typeof Module === 'undefined' || !Module.calledRun || !Module.ccall) return null;
    return JSON.parse(Module.ccall('bungeo_find', 'string', ['string'], [n]));
  }, name);
}

export async function panBox(page, index) {
  return page.evaluate((i) => {
    if (typeof Module === 'undefined' || !Module.calledRun || !Module.ccall) return null;
    return JSON.parse(Module.ccall('bungeo_pan', 'string', ['number'], [i]));
  }, index);
}

export async function waitFor(what, probe, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await sleep(100);
  }
}

export function centre(box) {
  return { x: box.x + box.w / 2, y: box.y + box.h / 2 };
}

/// A mouse click as a player makes it: down, a moment, up.
export async function click(page, box) {
  const c = centre(box);
  await page.mouse.move(c.x, c.y);
  await page.mouse.down();
  await sleep(60);
  await page.mouse.up();
}

export async function clickNamed(page, name, seconds = 20) {
  const box = await waitFor(name, () => findBox(page, name), seconds);
  // The layout of a popup that has just opened settles within a frame or two.
  await sleep(150);
  await click(page, (await findBox(page, name)) || box);
}

/// The title screen up to the lobby, answering whatever the game shows on the way. Answers the
/// scenes it passed through.
export async function roadToLobby(page, log) {
  const passedScenes = new Set();
  const until = Date.now() + 120000;
  let skipped = false;
  while (Date.now() < until) {
    const s = await gameState(page);
    if (s) passedScenes.add(s.scene);
    if (s && s.scene === 'Lobby') {
      if (await findBox(page, 'Popup_Attendance')) return { passedScenes, attendance: true };
      // A lobby that opens the calendar does so at once; a second look lets it.
      await sleep(1500);
      if (!(await findBox(page, 'Popup_Attendance'))) return { passedScenes, attendance: false };
      continue;
    }
    if (await findBox(page, 'Btn_SignIn')) {
      log('sign in');
      await clickNamed(page, 'Btn_SignIn');
    } else if (await findBox(page, 'Popup_Update')) {
      // The notes are read to the end before they may be closed: drag the text up, as a thumb does.
      log('read the update notes');
      const view = await findBox(page, 'Popup_Update>Scroll View');
      if (view) {
        const x = view.x + view.w / 2;
        for (let i = 0; i < 5; i++) {
          await page.mouse.move(x, view.y + view.h * 0.85);
          await page.mouse.down();
          for (let k = 1; k <= 8; k++) {
            await page.mouse.move(x, view.y + view.h * (0.85 - 0.7 * k / 8));
            await sleep(16);
          }
          await page.mouse.up();
          await sleep(100);
        }
      }
      await sleep(800);
      const ok = await findBox(page, 'Popup_Update>Btn_Ok');
      if (ok) await click(page, ok);
    } else if (s && s.scene === 'Tutorial') {
      const confirm = await findBox(page, 'Popup_SkipTutorial>Btn_Exit');
      if (confirm) {
        log('confirm the skip');
        await click(page, confirm);
        skipped = true;
      } else if (!skipped) {
        const skip = await findBox(page, 'Btn_Skip');
        if (skip) {
          log('skip the tutorial');
          await click(page, skip);
        }
      }
    } else if (await findBox(page, 'Btn_Continue')) {
      log('continue');
      await clickNamed(page, 'Btn_Continue');
    }
    await sleep(300);
  }
  throw new Error('the road did not reach the lobby within 120 s');
}
