import {serve, launch, sleep} from './harness.mjs';
const server = await serve('/tmp/floor');
const browser = await launch();
async function cpu() { const c = await browser.target().createCDPSession(); const {processInfo} = await c.send('SystemInfo.getProcessInfo'); await c.detach(); const o={}; for (const p of processInfo) o[p.type]=(o[p.type]||0)+p.cpuTime; return o; }
await (await browser.pages())[0].close();
const page = await browser.newPage();
await page.setViewport({width: 800, height: 700});
await page.goto(server.url);
await sleep(800);
const b = await cpu(); const t = performance.now();
await page.evaluate(() => window.go());
await sleep(9000);
const s = (performance.now()-t)/1000; const a = await cpu();
console.log('floor renderer', ((a.renderer-b.renderer)/s*100).toFixed(1), 'GPU', ((a.GPU-b.GPU)/s*100).toFixed(1), 'browser', ((a.browser-b.browser)/s*100).toFixed(1));
await browser.close(); server.close();
