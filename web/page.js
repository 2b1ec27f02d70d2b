// The page of a published show: reads site.json, puts the show's files in
// the player's in-memory file system and runs the player (miraveld.js and
// miraveld.wasm, the engine built for the browser) with its own command
// line. What the player prints on standard error is shown on the page.
//
// index.html?frames=A-B[&start=S] is the capture mode: exactly the
// player's --frames A-B [--start-at S], no Start screen and no music; the
// canvas alone at the show's size in the page's corner, and the title
// becomes "done" (or "failed: REASON") once frame B is drawn. With &post=1
// each frame (upload/frame-NNNNN/WIDTHxHEIGHT, RGB rows, top row first)
// and the end (upload/done: the title, the messages shown, when the first
// frame was drawn, in ms from the page's start, and how long the player
// ran) are sent to
// the server the page came from, for tests and benchmarks.
'use strict';

const page = {
  query: new URLSearchParams(location.search),
  site: null,
  messages: document.getElementById('messages'),
  lastError: '',
  uploads: [],
  audio: null,
};
const capture = page.query.get('frames');
const posting = page.query.get('post') === '1';

function showMessage(line) {
  page.messages.textContent += line + '\n';
}

function printError(line) {
  console.error(line);
  showMessage(line);
  if (line.trim()) page.lastError = line.trim();
}

function upload(name, body) {
  page.uploads.push(fetch('upload/' + name, { method: 'POST', body }).catch(() => {}));
}

// --- Web Audio: the music the player plays (src/platform/web_audio.cpp)

const kMusicFile = /\.(ogg|mp3|wav)$/i;

function makeAudio() {
  // decoded: the site's sound files by their path in the player's file
  // system, decoded while the page loads so that the music is ready when
  // the show starts.
  const audio = { context: null, tracks: new Map(), next: 1, decoded: new Map() };

  // The context's time being heard at this moment: the output's timestamp
  // carried on to now (currentTime runs ahead of what is heard by the
  // output's latency, and moves in whole render blocks).
  function heardNow() {
    const context = audio.context;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0)
      return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    return context.currentTime;
  }

  function stopSource(track) {
    track.pending = null;
    if (track.source) {
      track.source.stop();
      track.source.disconnect();
      track.source = null;
    }
  }

  function decode(bytes) {
    return audio.context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  }

  // The show is at `seconds` now: the music is started a render block
  // ahead, where the audio thread has not been yet, that far into the file.
  function start(track, seconds, volume) {
    const context = audio.context;
    const source = context.createBufferSource();
    source.buffer = track.buffer;
    const gain = context.createGain();
    gain.gain.value = volume / 100;
    source.connect(gain).connect(context.destination);
    const now = heardNow();
    const when = Math.max(now, context.currentTime) + 128 / context.sampleRate;
    const offset = seconds + (when - now);
    track.startedAt = when - offset;  // the file's time heard at context time t is t - startedAt
    if (offset < track.buffer.duration) source.start(when, Math.max(0, offset));
    track.source = source;
  }

  // Decodes a sound file of the site ahead of the show.
  audio.prepare = (path, bytes) => {
    const decoding = decode(bytes);
    decoding.catch(() => {});  // reported when the show loads it
    audio.decoded.set('/' + path, decoding);
    return decoding;
  };
  audio.openOutput = () => audio.context !== null;
  audio.closeOutput = () => {
    for (const track of audio.tracks.values()) stopSource(track);
  };
  audio.load = (path) => {
    const FS = Module.FS, show = FS.cwd() + '/';
    const absolute = path.startsWith('/') ? path : show + path;
    let decoding = audio.decoded.get(absolute);
    if (!decoding) {
      try {
        decoding = decode(FS.readFile(absolute));
      } catch (e) {
        return 0;
      }
    }
    const id = audio.next++;
    const name = absolute.startsWith(show) ? absolute.slice(show.length) : path;
    const track = { name, buffer: null, pending: null, source: null, startedAt: 0 };
    audio.tracks.set(id, track);
    decoding
      .then((buffer) => {
        track.buffer = buffer;
        const pending = track.pending;
        if (pending) {
          track.pending = null;
          start(track, pending.seconds + (performance.now() - pending.asked) / 1000, pending.volume);
        }
      })
      .catch((error) => printError(`WARNING: ${track.name}: the browser cannot decode it (${error.message || error})`));
    return id;
  };
  audio.play = (id, seconds, volume) => {
    const track = audio.tracks.get(id);
    if (!track) return false;
    stopSource(track);
    if (track.buffer) start(track, seconds, volume);
    else track.pending = { seconds, volume, asked: performance.now() };
    return true;
  };
  audio.stop = (id) => {
    const track = audio.tracks.get(id);
    if (track) stopSource(track);
  };
  audio.release = (id) => {
    audio.stop(id);
    audio.tracks.delete(id);
  };
  // Where the music being heard is in its file, in seconds; null when none plays.
  audio.position = () => {
    for (const track of audio.tracks.values())
      if (track.source) return heardNow() - track.startedAt;
    return null;
  };
  return audio;
}

// --- the canvas, scaled to the window with its aspect kept

function layout() {
  const canvas = document.getElementById('canvas');
  if (capture) return;
  const scale = Math.min(innerWidth / canvas.width, innerHeight / canvas.height);
  const width = Math.floor(canvas.width * scale), height = Math.floor(canvas.height * scale);
  Object.assign(canvas.style, {
    width: width + 'px', height: height + 'px',
    left: Math.floor((innerWidth - width) / 2) + 'px', top: Math.floor((innerHeight - height) / 2) + 'px',
  });
}
addEventListener('resize', layout);

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(() => {});
}

// --- what the player asks of the page

const hooks = {
  openCanvas(width, height, fresh) {
    let canvas = document.getElementById('canvas');
    if (fresh) {
      const next = canvas.cloneNode(false);
      canvas.replaceWith(next);
      canvas = next;
      Module.canvas = canvas;
      listenToCanvas(canvas);
    }
    canvas.width = width;
    canvas.height = height;
    canvas.style.display = 'block';
    // A capture's canvas is the page's only content: messages go below it.
    if (capture) page.messages.style.top = height + 'px';
    layout();
  },
  windowTitle(title) {},
  frame(path, width, height, rgb) {
    if (page.firstFrameAt === undefined) page.firstFrameAt = performance.now();
    if (posting) {
      const name = path.replace(/^.*\//, '').replace(/\.png$/, '');
      upload(`${name}/${width}x${height}`, new Uint8Array(rgb));
    }
    return true;
  },
  ended(exitCode) {
    page.ended = true;
    if (!capture) return;
    Promise.all(page.uploads).then(() => {
      const title = exitCode === 0 ? 'done' : 'failed: ' + (page.lastError || `exit code ${exitCode}`);
      if (!posting) {
        document.title = title;
        return;
      }
      const done = { title, messages: page.messages.textContent, firstFrameMs: page.firstFrameAt,
                     runMs: performance.now() - page.startedAt };
      fetch('upload/done', { method: 'POST', body: JSON.stringify(done) })
        .finally(() => { document.title = title; });
    });
  },
};

function listenToCanvas(canvas) {
  // A tap pauses on a touch screen.
  canvas.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'touch') Module._miraveld_key(32);
  });
}

// --- the time bar (on mouse movement) and the end of the show

let timebarHide = 0;
addEventListener('mousemove', () => {
  if (capture) return;
  document.getElementById('timebar').classList.add('shown');
  clearTimeout(timebarHide);
  timebarHide = setTimeout(() => document.getElementById('timebar').classList.remove('shown'), 2000);
});

function watchShow() {
  if (!page.running) return;
  const last = Module._miraveld_last_time(), now = Module._miraveld_show_time();
  document.querySelector('#timebar div').style.width = (last > 0 ? Math.min(100, (100 * now) / last) : 0) + '%';
  // The player pauses on the show's last frame: it stays, with a way back.
  const atEnd = !page.ended && last > 0 && Module._miraveld_paused() && now >= last - 0.001;
  document.getElementById('again').hidden = !atEnd;
  requestAnimationFrame(watchShow);
}

document.getElementById('again-button').addEventListener('click', () => {
  Module._miraveld_key(36);  // Home
  Module._miraveld_key(32);  // Space: play
  document.getElementById('again').hidden = true;
});

addEventListener('keydown', (event) => {
  if (capture || event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.key === 'f' || event.key === 'F') toggleFullScreen();
});

// --- index.html?probe=music&autostart=1&post=1: for tests, the music
// against the show clock at the start, after a seek (Right) and after a
// pause and resume (Space, Space), sent as upload/music; the page then ends.

function probeMusic() {
  const samples = [];
  const sample = (label) => {
    const context = page.audio.context;
    samples.push({
      label,
      clock: Module._miraveld_clock_time(),
      music: page.audio.position(),
      buffer: context.baseLatency || 128 / context.sampleRate,
    });
  };
  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  (async () => {
    await wait(1500);
    sample('start');
    const before = Module._miraveld_clock_time(), asked = performance.now();
    Module._miraveld_key(39);  // Right
    await wait(100);
    samples.push({ label: 'seek', from: before, to: Module._miraveld_clock_time(),
                   elapsed: (performance.now() - asked) / 1000, last: Module._miraveld_last_time() });
    await wait(1000);
    sample('after seek');
    Module._miraveld_key(32);  // Space: pause
    await wait(500);
    Module._miraveld_key(32);  // Space: play
    await wait(1000);
    sample('after pause');
    await fetch('upload/music', { method: 'POST', body: JSON.stringify(samples) });
    await fetch('upload/done', { method: 'POST', body: JSON.stringify({ title: document.title, messages: page.messages.textContent }) });
  })();
}

// --- loading the site and starting the player

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${src} cannot be loaded`));
    document.body.appendChild(script);
  });
}

// A file of the show; null when the site lacks it, which the player then
// reports as it reports a missing file.
async function fetchBytes(path) {
  const response = await fetch(path);
  if (response.status === 404) return null;
  if (!response.ok) throw new Error(`${path}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

function playerArguments() {
  const site = page.site;
  const args = ['--gl', 'es', '--no-dialog', '--windowed', '--mode', `${site.width}x${site.height}x32`];
  if (site.password) args.push('--password-file', '/password');
  if (capture) {
    args.push('--frames', capture, '--png-dir', '/frames');
    const start = page.query.get('start');
    if (start) args.push('--start-at', start);
  } else {
    args.push('--preview');
  }
  args.push('/show');
  return args;
}

function writeShowFiles(files) {
  const FS = Module.FS;
  for (const [path, bytes] of files) {
    if (!bytes) continue;
    const parts = path.split('/');
    let folder = '';
    for (const part of parts.slice(0, -1)) {
      folder += '/' + part;
      if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
    }
    FS.writeFile('/' + path, bytes);
  }
  if (page.site.password) FS.writeFile('/password', page.site.password);
  if (capture) FS.mkdir('/frames');
}

async function main() {
  if (location.protocol === 'file:') {
    showMessage('This page must come from a web server: opened as a local file it cannot load the show ' +
                '(browsers do not let a local page read the files beside it). Put the folder on any static ' +
                'web host, or run: miraveld publish SHOW_DIR -o SITE_DIR --serve');
    document.title = 'failed: opened as a local file';
    return;
  }
  if (capture) document.body.classList.add('capture');
  // The player and the site's settings load at once.
  const ready = new Promise((resolve) => {
    window.Module = {
      canvas: document.getElementById('canvas'),
      print: (line) => console.log(line),
      printErr: printError,
      onRuntimeInitialized: resolve,
      miraveld: hooks,
    };
  });
  // A browser's first WebGL context takes long to make: it is made as soon
  // as the player's script has run (its WebAssembly then compiles apart
  // from the page) and while the files load, with the attributes the player
  // asks for (src/platform/web_platform.cpp), which then gets this context.
  const player = loadScript('miraveld.js').then(() => {
    document.getElementById('canvas').getContext('webgl2', {
      alpha: false, depth: false, stencil: false, antialias: false, preserveDrawingBuffer: false,
    });
    return ready;
  });
  player.catch(() => {});  // reported below
  const siteFetch = fetch('site.json');
  try {
    const response = await siteFetch;
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    page.site = await response.json();
  } catch (error) {
    printError(`miraveld: site.json cannot be read: ${error.message}`);
    hooks.ended(1);
    return;
  }
  const site = page.site;
  if (!capture) {
    document.title = site.title || 'MIRAVELD';
    document.getElementById('title').textContent = site.title || '';
    document.getElementById('size').textContent = `${site.width} × ${site.height}`;
    document.getElementById('start').hidden = false;
  }
  page.audio = makeAudio();
  hooks.audio = page.audio;
  listenToCanvas(document.getElementById('canvas'));
  const showFiles = Promise.all(site.files.map(async (path) => [path, await fetchBytes(path)]));
  showFiles.catch(() => {});  // reported below
  let files;
  try {
    [, files] = await Promise.all([player, showFiles]);
  } catch (error) {
    printError(`miraveld: ${error.message}`);
    hooks.ended(1);
    return;
  }
  writeShowFiles(files);
  if (!capture) {
    // Browsers let a context be made before a click, but it stays silent
    // until one (resume, below).
    page.audio.context = new AudioContext();
    await Promise.allSettled(files.filter(([path, bytes]) => bytes && kMusicFile.test(path))
      .map(([path, bytes]) => page.audio.prepare(path, bytes)));
  }
  const run = () => {
    document.getElementById('start').hidden = true;
    page.running = true;
    page.startedAt = performance.now();
    Module.callMain(playerArguments());
    if (!capture) requestAnimationFrame(watchShow);
    if (page.query.get('probe') === 'music') probeMusic();
  };
  if (capture) {
    run();
    return;
  }
  const button = document.getElementById('start-button');
  button.disabled = false;
  button.textContent = 'Start';
  button.addEventListener('click', () => {
    // Browsers let sound start only after a click.
    page.audio.context.resume();
    run();
  }, { once: true });
  if (page.query.get('autostart') === '1') button.click();
}

main();
