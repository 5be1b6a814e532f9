// The browser build in a real browser: headless Chromium opens the page that bungeo-server --web
// serves and plays it as a person would, with the mouse and a finger, on each backend:
//   page    the in-page service on SQLite, kept in the browser's IndexedDB
//   server  ?backend=page: the bungeo-server that served the page, through fetch
// Each signs a new player in, skips the tutorial, takes the first day's gift, starts a day and
// pours dough into a pan, checking the screen at each step; then reloads the page and checks that
// the player comes back signed in, past the tutorial, with the same gold.
//
//   node tests/web/play.mjs --server build-test/app/server/bungeo-server --dist build-web/dist
//        [--backend page|server] [--shots DIR]
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { PNG } from './png.mjs';
import {
  parseArgs, startServer, launchBrowser, openPage, gameState, findBox, panBox, waitFor, clickNamed, sleep,
  roadToLobby,
} from './harness.mjs';

const args = parseArgs(process.argv.slice(2));
if (!args.server || !args.dist) {
  console.error('usage: play.mjs --server BUNGEO_SERVER --dist BUILD_WEB_DIST [--backend page|server] [--shots DIR]');
  process.exit(2);
}
const backends = args.backend ? [args.backend] : ['page', 'server'];
const shots = args.shots || null;
if (shots) mkdirSync(shots, { recursive: true });

let passed = 0;
let failed = 0;

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function picture(page, name) {
  const bytes = await page.screenshot();
  if (shots) await import('node:fs').then((fs) => fs.writeFileSync(join(shots, `${name}.png`), bytes));
  return PNG.decode(bytes);
}

/// How many of a grid of sample points differ in colour, out of the samples, inside `box`
/// (the whole picture without one): a screen that draws nothing, or one that did not change,
/// shows 0.
function changedShare(a, b, box) {
  const x0 = Math.max(0, Math.floor(box ? box.x : 0));
  const y0 = Math.max(0, Math.floor(box ? box.y : 0));
  const x1 = Math.min(a.width, Math.ceil(box ? box.x + box.w : a.width));
  const y1 = Math.min(a.height, Math.ceil(box ? box.y + box.h : a.height));
  let samples = 0;
  let changed = 0;
  for (let y = y0; y < y1; y += 2) {
    for (let x = x0; x < x1; x += 2) {
      samples++;
      const pa = a.pixel(x, y);
      const pb = b.pixel(x, y);
      if (Math.abs(pa[0] - pb[0]) + Math.abs(pa[1] - pb[1]) + Math.abs(pa[2] - pb[2]) > 48) changed++;
    }
  }
  return samples ? changed / samples : 0;
}

/// Distinct colours (to 4 bits a channel) in the picture: a blank or one-colour page has a handful.
function colourCount(img) {
  const seen = new Set();
  for (let y = 0; y < img.height; y += 3) {
    for (let x = 0; x < img.width; x += 3) {
      const p = img.pixel(x, y);
      seen.add(((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4));
    }
  }
  return seen.size;
}

async function play(browser, url, backend) {
  const log = (what) => console.log(`  [${backend}] ${what}`);
  const { context, page, errors, lines } = await openPage(browser, url);
  try {
    // The title draws.
    await waitFor('the first frame', () => page.evaluate(() => window.bungeoFirstFrameMs || 0), 60);
    await waitFor('the sign-in button', () => findBox(page, 'Btn_SignIn'), 30);
    await sleep(500);
    const title = await picture(page, `${backend}-1-title`);
    check(colourCount(title) > 40, `the title screen shows ${colourCount(title)} colours: nothing was drawn`);

    const first = await roadToLobby(page, log);
    check(first.passedScenes.has('Tutorial'), 'a new player was not shown the tutorial');
    check(first.attendance, 'a new player\'s lobby did not open the calendar');
    const lobby = await picture(page, `${backend}-2-lobby`);
    check(changedShare(title, lobby) > 0.2, 'the lobby looks like the title screen');

    // The first day's gift is gold, written by the backend.
    const before = (await gameState(page)).gold;
    log(`take the first day's gift (gold ${before})`);
    await clickNamed(page, 'Popup_Attendance>First#0');
    const gold = await waitFor('the gift', async () => {
      const s = await gameState(page);
      return s && s.gold > before ? s.gold : 0;
    }, 20);
    await clickNamed(page, 'Popup_Attendance>Btn_Exit');
    await waitFor('the calendar to close', async () => !(await findBox(page, 'Popup_Attendance')), 10);

    // A day starts; a finger pours dough into the first pan.
    log('start a day');
    await clickNamed(page, 'Btn_GameStart');
    await waitFor('the day\'s screen', async () => (await gameState(page))?.scene === 'Game', 30);
    const pan = await waitFor('the first pan', () => panBox(page, 0), 20);
    await sleep(1500);
    const grill = await picture(page, `${backend}-3-grill`);
    const poured = (await gameState(page)).pastries;
    log('pour dough');
    const c = { x: pan.x + pan.w / 2, y: pan.y + pan.h / 2 };
    await page.touchscreen.tap(c.x, c.y);
    await waitFor('dough in the pan', async () => (await gameState(page)).pastries > poured, 10);
    await sleep(300);
    const doughy = await picture(page, `${backend}-4-dough`);
    check(changedShare(grill, doughy, pan) > 0.05, 'the pan looks the same after the dough went in');

    // Reload: the same player, signed in by itself, past the tutorial, with the same gold.
    log(`reload (gold ${gold})`);
    // Leaving the day's screen is how a player closes the tab; the page writes on leaving too.
    await page.reload();
    await waitFor('the first frame after the reload', () => page.evaluate(() => window.bungeoFirstFrameMs || 0), 60);
    const again = await roadToLobby(page, log);
    check(!again.passedScenes.has('Tutorial'), 'the reloaded page showed the tutorial again');
    const back = await waitFor('the gold after the reload', async () => {
      const s = await gameState(page);
      return s && s.scene === 'Lobby' && s.gold > 0 ? s.gold : 0;
    }, 20);
    check(back === gold, `the gold was ${gold} before the reload and ${back} after`);
    await picture(page, `${backend}-5-reloaded`);
    check(errors.length === 0, `the page threw: ${errors.join('; ')}`);
  } catch (e) {
    if (shots) await picture(page, `${backend}-failed`).catch(() => {});
    console.log(`  [${backend}] the page's last words:\n    ${lines.slice(-40).join('\n    ')}`);
    throw e;
  } finally {
    await context.close();
  }
}

const server = await startServer(args.server, args.dist);
const browser = await launchBrowser();
try {
  for (const backend of backends) {
    const url = backend === 'server' ? `${server.url}/?backend=page` : `${server.url}/`;
    const started = Date.now();
    try {
      await play(browser, url, backend);
      passed++;
      console.log(`ok ${backend} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed++;
      console.log(`FAILED ${backend}: ${e.message}`);
    }
  }
} finally {
  await browser.close();
  await server.stop();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
