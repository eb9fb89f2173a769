import {serve, launch, open, waitForBox, sleep} from './harness.mjs';
const server = await serve('/work/wt/web/build-web/app/web');
const browser = await launch();
async function cpu() { const c = await browser.target().createCDPSession(); const {processInfo} = await c.send('SystemInfo.getProcessInfo'); await c.detach(); const o={}; for (const p of processInfo) o[p.type]=(o[p.type]||0)+p.cpuTime; return o; }
async function race(css, label, noAudio) {
  const {page} = await open(browser, server.url, {before: async p => { if (noAudio) await p.evaluateOnNewDocument(() => { window.AudioContext = undefined; }); }});
  if (css) await page.addStyleTag({content: css});
  await sleep(800);
  const b = await cpu(); const t = performance.now();
  await page.click('[data-control="Command7"]');
  await waitForBox(page, 'はい　全馬ごーるいたしました', 60000);
  const s = (performance.now() - t)/1000; const a = await cpu();
  console.log(label, 'renderer', ((a.renderer-b.renderer)/s*100).toFixed(1), 'browser', ((a.browser-b.browser)/s*100).toFixed(1), Object.keys(a).join(','), s.toFixed(1));
  await page.close();
}
await (await browser.pages())[0].close();
await race('', 'base');
await race('', 'no-audio', true);
await race('.picture{will-change:auto !important}', 'no-audio-no-will-change', true);
await browser.close(); server.close();
