// Beside the phone, what the server says of this run (GET /api/setup): the emitter the keys'
// signals go to and whether it can send, and on a desktop, how to open the remote on a phone.
import { authHeaders, hasToken } from './access.js';

const emitterElement = document.getElementById('emitter-state');
const emitterName = document.getElementById('emitter-name');
const emitterCanSend = document.getElementById('emitter-can-send');
const emitterFix = document.getElementById('emitter-fix');
const pairingElement = document.getElementById('pairing');
const pairingCode = document.getElementById('pairing-code');
const pairingAddress = document.getElementById('pairing-address');
const pairingHint = document.getElementById('pairing-hint');

let codeAddress = null;

function showEmitter(emitter) {
  emitterName.textContent = emitter.name;
  emitterCanSend.textContent = emitter.can_send ? 'can send' : 'cannot send';
  emitterElement.dataset.canSend = String(Boolean(emitter.can_send));
  emitterFix.textContent = emitter.fix || '';
  emitterFix.hidden = !emitter.fix;
  emitterElement.hidden = false;
}

// The code is the server's SVG shown as an image, never parsed into the page.
function showPhone(phone) {
  const address = typeof phone.address === 'string' ? phone.address : null;
  if (address !== codeAddress) {
    if (pairingCode.src) URL.revokeObjectURL(pairingCode.src);
    pairingCode.removeAttribute('src');
    if (address && typeof phone.qr_svg === 'string') {
      // Four whole pixels a module, so that every module is drawn alike.
      const modules = Number(/viewBox="0 0 (\d+) /.exec(phone.qr_svg)?.[1]) || 37;
      pairingCode.width = modules * 4;
      pairingCode.height = modules * 4;
      pairingCode.src = URL.createObjectURL(new Blob([phone.qr_svg], { type: 'image/svg+xml' }));
    }
    codeAddress = address;
  }
  pairingCode.hidden = !address;
  pairingAddress.textContent = address || '';
  pairingAddress.hidden = !address;
  pairingHint.textContent = address ? 'Scan the code with the phone\'s camera, or open this address on it:' : phone.hint || '';
  pairingElement.hidden = false;
}

// Asked again at every new event stream: a restarted app may have another emitter or address.
export async function readSetup() {
  if (!hasToken()) return;
  try {
    const response = await fetch('/api/setup', { headers: authHeaders(), cache: 'no-store' });
    if (!response.ok) return;
    const setup = await response.json();
    if (setup.emitter) showEmitter(setup.emitter);
    if (setup.phone) showPhone(setup.phone);
  } catch {
    // Not reachable now; the next stream asks again.
  }
}
