// How the page reaches tvremote: the access token it keeps, and the actions it posts.

// ---- The access token ----

// The address tvremote prints carries the token once. The page keeps it in this origin's own
// storage, which is separate per port, and sends it as a header: no cookie carries it, so no
// other server on this machine ever receives it.
const tokenKey = 'tvremote-token';
let accessToken = takeToken();

// Where the printed address carries the token: only these two functions know it.
// The token that `address` (a URL) carries, or null; and the address without it.
function tokenInAddress(address) {
  const token = address.searchParams.get('token');
  const rest = new URL(address);
  rest.searchParams.delete('token');
  return { token, rest: rest.pathname + rest.search + rest.hash };
}

// The address of this page with a token in it, as tvremote prints it.
function addressWithToken(token) {
  return `http://${window.location.host}/?token=${token}`;
}

function takeToken() {
  const { token: given, rest } = tokenInAddress(new URL(window.location.href));
  if (given === null) return storedToken();
  try {
    localStorage.setItem(tokenKey, given);
  } catch {
    // Storage refused (a private window): the token lasts as long as the page.
  }
  // Out of the address bar, it stays out of the history, bookmarks and shared links.
  window.history.replaceState(null, '', rest);
  return given;
}

function storedToken() {
  try {
    return localStorage.getItem(tokenKey);
  } catch {
    return null;
  }
}

export function hasToken() {
  return Boolean(accessToken);
}

export function authHeaders() {
  return accessToken ? { Authorization: `Bearer ${accessToken}` } : {};
}

// The address to open, as tvremote prints it, told in words.
export function openAddressNotice(why) {
  return `${why} Open the address tvremote printed when it started: ${addressWithToken('…')}`;
}

// Runs `taken` when another tab of this origin opened the address with a new token, after this
// page has taken it too.
export function onNewToken(taken) {
  window.addEventListener('storage', (event) => {
    if (event.key !== tokenKey || !event.newValue || event.newValue === accessToken) return;
    accessToken = event.newValue;
    taken();
  });
}

// ---- Talking to tvremote ----

export class HttpError extends Error {
  constructor(status, message, reason) {
    super(message);
    this.status = status;
    // What failed, without the request it failed for, where the server tells it apart.
    this.reason = reason ?? message;
  }
}

export async function httpError(response) {
  let message = response.statusText;
  let reason;
  try {
    const data = JSON.parse(await response.text());
    if (data && data.error) message = data.error;
    if (data && data.reason) reason = data.reason;
  } catch {
    // Not JSON: the status says enough.
  }
  return new HttpError(response.status, message, reason);
}

// An action's answer is only whether it was taken: what it did comes over the event stream. A
// taken action's body is not read, which spares the page the tasks of reading it.
export async function postAction(path, body) {
  const response = await fetch(path, {
    method: 'POST',
    headers: { ...authHeaders(), 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
    cache: 'no-store',
  });
  if (!response.ok) throw await httpError(response);
}
