// The web site served as it should be served anywhere: under a strict Content-Security-Policy,
// compressed (brotli or gzip, as the browser accepts), with cache headers and validators. The
// tests serve the site through this same module, so what they test is what is served.
// Usage: node scripts/web_server.mjs <site directory> [port]    (8000 unless given)
import {existsSync, readFileSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

export const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
  "style-src 'self'; img-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; " +
  "frame-ancestors 'self'";

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.png': 'image/png',
};
const compressible = new Set(['.html', '.js', '.css', '.wasm', '.webmanifest']);
// The page, the worker and the manifest name the rest; they are checked on every visit so that
// a new release is seen at once. The rest may be kept a week: the worker fetches it afresh.
const checkedEveryTime = new Set(['.html', '.webmanifest', 'sw.js']);

// Each file's encodings, made once per version of the file.
const encoded = new Map();
function body(file, stat, encoding) {
  const key = `${file}\n${stat.mtimeMs}\n${stat.size}\n${encoding}`;
  if (!encoded.has(key)) {
    const bytes = readFileSync(file);
    encoded.set(key, encoding === 'br'
      ? brotliCompressSync(bytes, {params: {[constants.BROTLI_PARAM_QUALITY]: 11}})
      : encoding === 'gzip' ? gzipSync(bytes, {level: 9}) : bytes);
  }
  return encoded.get(key);
}

// The static files of root on 127.0.0.1, on the port given or a free one. A test may add files
// of its own (extra: path to text) and a line for the head of every HTML page (head), and serve
// a page of its own without the policy (strict false); requests lists what was asked for and
// answered.
export async function serve(directory, {port = 0, extra = {}, head = '', strict = true} = {}) {
  const root = path.resolve(directory);
  const requests = [];
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const name = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.join(root, name);
    const headers = {'X-Content-Type-Options': 'nosniff'};
    if (strict) headers['Content-Security-Policy'] = policy;
    const answer = (status, more = {}, content) => {
      requests.push({path: url.pathname, status});
      response.writeHead(status, {...headers, ...more}).end(content);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return answer(405, {Allow: 'GET, HEAD'});
    if (name in extra) {
      return answer(200, {'Content-Type': types[path.extname(name)], 'Cache-Control': 'no-store'},
        request.method === 'GET' ? extra[name] : undefined);
    }
    if (!file.startsWith(root + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
      return answer(404);
    }
    const stat = statSync(file);
    const extension = path.extname(file);
    const accepts = request.headers['accept-encoding'] || '';
    const encoding = !compressible.has(extension) ? null
      : /\bbr\b/.test(accepts) ? 'br' : /\bgzip\b/.test(accepts) ? 'gzip' : null;
    // Each encoding of a file is a representation of its own, with a tag of its own.
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}` +
      `${encoding ? `-${encoding}` : ''}"`;
    Object.assign(headers, {
      'Content-Type': types[extension] || 'application/octet-stream',
      'Cache-Control': checkedEveryTime.has(extension) || checkedEveryTime.has(path.basename(file))
        ? 'no-cache' : 'public, max-age=604800',
      ETag: tag,
      'Last-Modified': stat.mtime.toUTCString(),
    });
    if (compressible.has(extension)) headers.Vary = 'Accept-Encoding';
    if (request.headers['if-none-match'] === tag) return answer(304);
    let content = body(file, stat, head && extension === '.html' ? null : encoding);
    if (head && extension === '.html') {
      content = Buffer.from(content.toString().replace('<head>', `<head>\n${head}`));
      if (encoding === 'br') content = brotliCompressSync(content);
      else if (encoding === 'gzip') content = gzipSync(content);
    }
    if (encoding) headers['Content-Encoding'] = encoding;
    headers['Content-Length'] = content.length;
    answer(200, {}, request.method === 'GET' ? content : undefined);
  });
  await new Promise(resolve => server.listen(port, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close: () => {
      server.close();
      server.closeAllConnections();
    },
  };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [site, port = '8000'] = process.argv.slice(2);
  if (!site) {
    console.error('usage: node web_server.mjs <site directory> [port]');
    process.exit(2);
  }
  const served = await serve(path.resolve(site), {port: Number(port)});
  console.log(`ぽてとこ: ${served.url}    (Ctrl+C stops the server)`);
}
