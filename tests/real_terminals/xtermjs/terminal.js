// One run's page: xterm.js with VS Code's settings for its terminal, joined to the pty server by
// a websocket. Binary messages carry the terminal's bytes both ways; text messages carry the
// page's size (to the server) and the program's exit status (from it). The tests read the
// screen through window.renfold.
'use strict';

const query = new URLSearchParams(location.search);
const term = new Terminal({
  cols: Number(query.get('cols')),
  rows: Number(query.get('rows')),
  scrollback: 1000,
  fontSize: 14,
  cursorBlink: false,
  drawBoldTextInBrightColors: true,
  minimumContrastRatio: 4.5,
  allowProposedApi: true,
});
term.open(document.getElementById('terminal'));
term.focus();

const state = {open: false, closed: false, exit: null, unparsed: 0, bells: 0};
const encoder = new TextEncoder();
const waiting = [];  // what xterm.js sent before the link was open (its answers to queries)
const socket = new WebSocket(
    `ws://${location.host}${location.pathname}pty?cols=${term.cols}&rows=${term.rows}`);
socket.binaryType = 'arraybuffer';

function send(message) {
  if (socket.readyState === WebSocket.OPEN) {
    socket.send(message);
  } else if (socket.readyState === WebSocket.CONNECTING) {
    waiting.push(message);
  }
}

socket.onopen = () => {
  state.open = true;
  waiting.splice(0).forEach((message) => socket.send(message));
};
socket.onclose = () => {
  state.closed = true;
};
socket.onmessage = (event) => {
  if (typeof event.data === 'string') {
    const message = JSON.parse(event.data);
    // The status counts once every byte before it is on the screen.
    term.write('', () => {
      state.exit = message.exit;
    });
    return;
  }
  state.unparsed += 1;
  term.write(new Uint8Array(event.data), () => {
    state.unparsed -= 1;
  });
};

term.onData((data) => send(encoder.encode(data)));
term.onBinary((data) => send(Uint8Array.from(data, (c) => c.charCodeAt(0) & 0xff)));
term.onResize(({cols, rows}) => send(JSON.stringify({size: [cols, rows]})));
term.onBell(() => {
  state.bells += 1;
});

function colourName(isRGB, isPalette, value) {
  if (isRGB) {
    return '#' + value.toString(16).padStart(6, '0');
  }
  return isPalette ? 'p' + value : 'default';
}

// Each cell as 'foreground/background', with '/bold' for bold.
function cellColours(line) {
  const cell = term.buffer.active.getNullCell();
  const colours = [];
  for (let x = 0; x < term.cols; x++) {
    line.getCell(x, cell);
    const fg = colourName(cell.isFgRGB(), cell.isFgPalette(), cell.getFgColor());
    const bg = colourName(cell.isBgRGB(), cell.isBgPalette(), cell.getBgColor());
    colours.push(fg + '/' + bg + (cell.isBold() ? '/bold' : ''));
  }
  return colours;
}

window.renfold = {
  state,
  // The terminal's rows (the screen the program writes on, below the scrollback), the cursor
  // on them, and with colours each cell's colours.
  screen(withColours) {
    const buffer = term.buffer.active;
    const rows = [];
    const colours = [];
    for (let y = 0; y < term.rows; y++) {
      const line = buffer.getLine(buffer.baseY + y);
      rows.push(line ? line.translateToString(true) : '');
      if (withColours) {
        colours.push(line ? cellColours(line) : []);
      }
    }
    return {
      rows,
      colours,
      cursor: [buffer.cursorX, buffer.cursorY],
      size: [term.cols, term.rows],
      scrollback: buffer.baseY,
      shownAtBottom: buffer.viewportY === buffer.baseY,
      alternate: buffer.type === 'alternate',
      state,
    };
  },
  resize(cols, rows) {
    term.resize(cols, rows);
  },
};
