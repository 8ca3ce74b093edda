// Beside the phone, what the server says of this run (GET /api/setup): the emitter the keys'
// signals go to and whether it can send.
import { authHeaders, hasToken } from './access.js';

const emitterElement = document.getElementById('emitter-state');
const emitterName = document.getElementById('emitter-name');
const emitterCanSend = document.getElementById('emitter-can-send');
const emitterFix = document.getElementById('emitter-fix');

function showEmitter(emitter) {
  emitterName.textContent = emitter.name;
  emitterCanSend.textContent = emitter.can_send ? 'can send' : 'cannot send';
  emitterElement.dataset.canSend = String(Boolean(emitter.can_send));
  emitterFix.textContent = emitter.fix || '';
  emitterFix.hidden = !emitter.fix;
  emitterElement.hidden = false;
}

// Asked again at every new event stream: a restarted app may have another emitter.
export async function readSetup() {
  if (!hasToken()) return;
  try {
    const response = await fetch('/api/setup', { headers: authHeaders(), cache: 'no-store' });
    if (!response.ok) return;
    const setup = await response.json();
    if (setup.emitter) showEmitter(setup.emitter);
  } catch {
    // Not reachable now; the next stream asks again.
  }
}
