// The learned keys beside the phone: each button sends its key by name, and a name with two
// presses of the TV's own remote learns one. Shown only when the app hears IR or has learned
// keys, so a plain run's page keeps its shape.
import { authHeaders, httpError, postAction } from './access.js';

// How often the page asks how a learning goes while it waits for presses.
const pollEveryMs = 400;

const section = document.getElementById('learned');
const list = document.getElementById('learned-list');
const form = document.getElementById('learn-form');
const nameInput = document.getElementById('learn-name');
const status = document.getElementById('learned-status');
let shownKeys = '';

async function learnState() {
  const response = await fetch('/api/learn', { headers: authHeaders(), cache: 'no-store' });
  if (!response.ok) throw await httpError(response);
  return response.json();
}

function keyButton(name) {
  const item = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'learned-key';
  button.textContent = name;
  button.addEventListener('click', async () => {
    try {
      await postAction('/api/send', { learned: name });
    } catch (error) {
      status.textContent = error.message;
    }
  });
  item.append(button);
  return item;
}

function render(state) {
  section.hidden = !state.receiver && state.keys.length === 0;
  form.hidden = !state.receiver;
  status.textContent = state.last;
  // Rebuilt only when the keys change, so a button keeps its focus while a learning goes on.
  const keys = JSON.stringify(state.keys);
  if (keys === shownKeys) return;
  shownKeys = keys;
  list.replaceChildren(...state.keys.map(keyButton));
}

async function follow() {
  try {
    let state = await learnState();
    render(state);
    while (state.learning) {
      await new Promise((resolve) => { setTimeout(resolve, pollEveryMs); });
      state = await learnState();
      render(state);
    }
  } catch (error) {
    status.textContent = error.message;
  }
}

export function followLearnedKeys() {
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    try {
      await postAction('/api/learn', { name: nameInput.value });
    } catch (error) {
      status.textContent = error.message;
      return;
    }
    follow();
  });
  follow();
}
