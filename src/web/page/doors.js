// Beside the phone: the MQTT broker's link, as the snapshot's "doors" says. Shown only when the
// app was started with a broker; the remote works on whatever the broker does.

const section = document.getElementById('broker');
const linkText = document.getElementById('broker-link');
const detailText = document.getElementById('broker-detail');

const LINKS = {
  connected: 'connected',
  connecting: 'connecting…',
  away: 'away, trying again (the remote works on)',
};

export function renderDoors(doors) {
  const mqtt = doors ? doors.mqtt : undefined;
  section.hidden = !mqtt;
  if (!mqtt) return;
  section.dataset.link = mqtt.link;
  linkText.textContent = LINKS[mqtt.link] ?? mqtt.link;
  const dropped = mqtt.dropped > 0 ? `, ${mqtt.dropped} dropped` : '';
  detailText.textContent = `${mqtt.broker} · node ${mqtt.node} · ${mqtt.commands} commands${dropped}`;
}
