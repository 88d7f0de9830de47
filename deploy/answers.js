// The version and hotfix checks for deploy/nginx.conf (nginx's JavaScript module): each answer
// is a stored file of the served folder, chosen by the request body (docs/deploy.md).
//
//   PUT /version  {"PlatformId":"P"}                   -> version/P.json, {base} filled in
//   PUT /hotfix   {"ServerGroup":"P","VersionId":"V"}  -> hotfix/P/V.json, else hotfix/P.json,
//                                                         else an empty answer (nothing to run)
//
// 400 for a body that is not a JSON object with those texts, 404 for a platform without a
// version answer (or an id that could not name a file), 500 for a damaged stored answer. nginx
// itself answers 413 to a body over client_max_body_size.

import fs from 'fs';

const MAX_ANSWER_BYTES = 1 << 20;

// Ids name files: letters, digits, '.', '_' and '-', never '.' or '..'.
function safeId(id) {
  return typeof id === 'string' && id.length > 0 && id.length <= 64 && id !== '.' && id !== '..' &&
         /^[A-Za-z0-9._-]+$/.test(id);
}

// The text of a stored answer; null when there is none.
function readAnswer(path) {
  let size;
  try {
    size = fs.statSync(path).size;
  } catch (e) {
    if (e.code === 'ENOENT' || e.code === 'ENOTDIR') return null;
    throw e;
  }
  if (size > MAX_ANSWER_BYTES) throw new Error(path + ' is larger than ' + MAX_ANSWER_BYTES + ' bytes');
  return fs.readFileSync(path, 'utf8');
}

// The request body as a JSON object; null after answering 400.
function bodyObject(r, what) {
  let body = null;
  try {
    body = JSON.parse(r.requestText || '');
  } catch (e) {
    r.return(400, what + ' is not JSON: ' + e.message + '\n');
    return null;
  }
  if (body === null || typeof body !== 'object' || Array.isArray(body)) {
    r.return(400, what + ' is not a JSON object\n');
    return null;
  }
  return body;
}

// What {base} in a stored answer becomes: $public_url when the configuration sets it (the
// address clients reach, a CDN's), otherwise the address this request came to.
function base(r) {
  const configured = r.variables.public_url;
  if (configured) return configured.replace(/\/+$/, '');
  const addr = r.variables.server_addr;
  const host = addr.indexOf(':') >= 0 ? '[' + addr + ']' : addr;
  return r.variables.scheme + '://' + host + ':' + r.variables.server_port;
}

function answerJson(r, text) {
  r.headersOut['Content-Type'] = 'application/json';
  r.return(200, text);
}

function failStored(r, e) {
  r.error('the stored answer cannot be read: ' + e.message);
  r.return(500, 'the stored answer is damaged\n');
}

function version(r) {
  const body = bodyObject(r, "the version check's body");
  if (!body) return;
  const platform = body.PlatformId;
  if (typeof platform !== 'string') return r.return(400, 'the body has no "PlatformId" text\n');
  let text = null;
  try {
    if (safeId(platform)) text = readAnswer(r.variables.realpath_root + '/version/' + platform + '.json');
  } catch (e) {
    return failStored(r, e);
  }
  if (text === null) return r.return(404, 'no version answer for this platform\n');
  answerJson(r, text.split('{base}').join(base(r)));
}

function hotfix(r) {
  const body = bodyObject(r, "the hotfix check's body");
  if (!body) return;
  const platform = body.ServerGroup, packaged = body.VersionId;
  if (typeof platform !== 'string') return r.return(400, 'the body has no "ServerGroup" text\n');
  if (typeof packaged !== 'string') return r.return(400, 'the body has no "VersionId" text\n');
  const root = r.variables.realpath_root;
  let stored = null;
  try {
    // A platform is known by its version answer; a hotfix is kept per packaged version (the
    // chunk was built against that package), or one for every version (shell-pack update's).
    if (!safeId(platform) || readAnswer(root + '/version/' + platform + '.json') === null)
      return r.return(404, 'no answers for this platform\n');
    if (safeId(packaged)) stored = readAnswer(root + '/hotfix/' + platform + '/' + packaged + '.json');
    if (stored === null) stored = readAnswer(root + '/hotfix/' + platform + '.json');
    if (stored !== null) stored = JSON.parse(stored);
  } catch (e) {
    return failStored(r, e);
  }
  const answer = {CSharpHotfix: '', LuaHotfix: ''};
  if (stored !== null && typeof stored === 'object') {
    if (typeof stored.CSharpHotfix === 'string') answer.CSharpHotfix = stored.CSharpHotfix;
    if (typeof stored.LuaHotfix === 'string') answer.LuaHotfix = stored.LuaHotfix;
    // Signed by shell-pack update --key; passed on as it is.
    if (typeof stored.Signature === 'string') answer.Signature = stored.Signature;
  }
  answerJson(r, JSON.stringify(answer));
}

export default {version, hotfix};
