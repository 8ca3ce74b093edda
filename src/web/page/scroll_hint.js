// Whether the screen scrolls, and which way there is more: the frame shades that edge
// (app.css), and a screen that scrolls takes focus, so that its keys-free parts (a long text,
// the loading screen) can be scrolled from the keyboard too.

// Follows `screen`, the scrolling element, inside `frame`, which shows the shades.
export function followScrolling(screen, frame) {
  let queued = false;
  const update = () => {
    queued = false;
    const more = [];
    if (screen.scrollTop > 1) more.push('above');
    if (screen.scrollTop + screen.clientHeight < screen.scrollHeight - 1) more.push('below');
    const text = more.join(' ');
    if (frame.dataset.more !== text) frame.dataset.more = text;
    const scrolls = screen.scrollHeight > screen.clientHeight + 1;
    if (scrolls === screen.hasAttribute('tabindex')) return;
    if (scrolls) screen.tabIndex = 0;
    else screen.removeAttribute('tabindex');
  };
  // Once a frame at most, after the layout that the change brought.
  const queue = () => {
    if (queued) return;
    queued = true;
    requestAnimationFrame(update);
  };
  screen.addEventListener('scroll', queue, { passive: true });
  const sizes = new ResizeObserver(queue);
  sizes.observe(screen);
  // The content's size changes with what is drawn: each object of the screen's top is watched.
  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const gone of change.removedNodes) sizes.unobserve(gone);
      for (const added of change.addedNodes) sizes.observe(added);
    }
    queue();
  }).observe(screen, { childList: true });
}
