// The browser build's figures, in headless Chromium against bungeo-server --web on the loopback:
//   web_first_frame_ms   page load (navigation start) to the game's first drawn frame, a first visit
//                        with nothing cached; the median of three
//   web_download_mb      what that first visit transferred (compressed bodies as sent), in megabytes
//   web_frame_p99_ms     the 99th percentile of the time between displayed frames in the lobby,
//                        over ten seconds (SwiftShader draws in software: a real GPU does better)
// Printed as "NAME: VALUE UNIT" lines, like ./bench's summary.
//
//   node tests/web/bench.mjs --server BUNGEO_SERVER --dist build-web/dist
import {
  parseArgs, startServer, launchBrowser, openPage, findBox, waitFor, sleep, roadToLobby,
} from './harness.mjs';

const args = parseArgs(process.argv.slice(2));
if (!args.server || !args.dist) {
  console.error('usage: bench.mjs --server BUNGEO_SERVER --dist BUILD_WEB_DIST');
  process.exit(2);
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))];
}

const server = await startServer(args.server, args.dist);
const browser = await launchBrowser();
try {
  const firstFrames = [];
  let downloaded = 0;
  for (let run = 0; run < 3; run++) {
    const { context, page } = await openPage(browser, 'about:blank');
    const sizes = [];
    page.on('requestfinished', (request) => sizes.push(request.sizes().then((s) => s.responseBodySize + s.responseHeadersSize)));
    await page.goto(`${server.url}/`);
    const ms = await waitFor('the first frame', () => page.evaluate(() => window.bungeoFirstFrameMs || 0), 120);
    firstFrames.push(ms);
    // Everything the page asks for at the start has been asked for by the first frame.
    await sleep(500);
    downloaded = (await Promise.all(sizes)).reduce((a, b) => a + b, 0);
    await context.close();
  }

  // The lobby, reached as a player does, then ten seconds of it on show.
  const { context, page } = await openPage(browser, `${server.url}/`);
  await waitFor('the sign-in button', () => findBox(page, 'Btn_SignIn'), 120);
  await roadToLobby(page, () => {});
  const attendance = await findBox(page, 'Popup_Attendance>Btn_Exit');
  if (attendance) await page.mouse.click(attendance.x + attendance.w / 2, attendance.y + attendance.h / 2);
  await sleep(2000);
  const intervals = await page.evaluate(() => new Promise((done) => {
    const gaps = [];
    let last = performance.now();
    const end = last + 10000;
    function frame(now) {
      gaps.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(frame);
      else done(gaps);
    }
    requestAnimationFrame(frame);
  }));
  await context.close();

  console.log(`web_first_frame_ms: ${percentile(firstFrames, 0.5).toFixed(0)} ms`);
  console.log(`web_download_mb: ${(downloaded / 1e6).toFixed(2)} MB`);
  console.log(`web_frame_p99_ms: ${percentile(intervals.slice(1), 0.99).toFixed(1)} ms`);
} finally {
  await browser.close();
  await server.stop();
}
