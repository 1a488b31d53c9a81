// The page of tarmon's web server: reads the JSON API and draws its charts as SVG. Every text
// from the server is set as text, never as markup.
'use strict';

const SVG = 'http://www.w3.org/2000/svg';
const RefreshMs = 30000;
let texts = {};
let days = 1;

function text(name) {
  return texts[name] || name;
}

function element(tag, attributes, content) {
  const node = tag.startsWith('svg:') ? document.createElementNS(SVG, tag.slice(4)) : document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {}))
    node.setAttribute(key, value);
  if (content !== undefined)
    node.textContent = content;
  return node;
}

async function getJson(path) {
  const response = await fetch(path, {cache: 'no-store'});
  const body = await response.json();
  return response.ok ? body : null;
}

function localTime(iso) {
  return new Date(iso).toLocaleString(texts.Language || undefined);
}

function figure(id, caption, value) {
  const box = element('div', {id: id});
  box.append(element('dt', {}, caption), element('dd', {}, value));
  return box;
}

function showStatus(status) {
  const header = document.getElementById('status');
  header.className = 'health-' + (status ? status.health : 'unknown');
  const figures = document.getElementById('figures');
  figures.replaceChildren();
  if (!status) {
    figures.append(figure('modem', text('Modem'), text('Failed')));
    return;
  }
  figures.append(figure('modem', text('Modem'), status.reachable ? text('Reachable') : text('Unreachable')));
  if (status.ppp_up !== null)
    figures.append(figure('ppp', text('Ppp'), status.ppp_up ? text('Up') : text('Down')));
  if (status.wan_address)
    figures.append(figure('wan', text('Wan'), status.wan_address));
  const line = status.line;
  if (line && line.ds_rate_kbps !== null) {
    figures.append(figure('ds-rate', text('DsRate'), line.ds_rate_kbps + ' ' + text('Kbps')));
    figures.append(figure('us-rate', text('UsRate'), line.us_rate_kbps + ' ' + text('Kbps')));
    figures.append(figure('margin', text('Margin'), line.ds_margin_db + ' / ' + line.us_margin_db));
    figures.append(figure('attenuation', text('Attenuation'), line.ds_attenuation_db + ' / ' + line.us_attenuation_db));
  } else if (status.reachable) {
    figures.append(figure('ds-rate', text('DsRate'), text('NoLine')));
  }
  const alarms = document.getElementById('alarms');
  alarms.replaceChildren();
  for (const alarm of status.alarms) {
    const item = element('li', {class: alarm.severity});
    item.append(element('span', {class: 'when'}, localTime(alarm.since)), document.createTextNode(alarm.text));
    alarms.append(item);
  }
  if (!status.alarms.length)
    alarms.append(element('li', {}, text('NoAlarms')));
}

// An SVG path through values; a null value breaks the line (a gap).
function pathOf(values, x, y) {
  let d = '';
  let joined = false;
  values.forEach((v, i) => {
    if (v === null) {
      joined = false;
      return;
    }
    d += (joined ? 'L' : 'M') + x(i).toFixed(1) + ',' + y(v).toFixed(1);
    joined = true;
  });
  return d;
}

// A line chart of series over from..to; a null value breaks the line (a gap).
function drawChart(svg, times, series, resyncs, from, to) {
  const width = Math.max(svg.clientWidth || 0, 300), height = 180, left = 44, right = 8, top = 18, bottom = 18;
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  svg.replaceChildren();
  const values = series.flatMap(s => s.values).filter(v => v !== null);
  if (!values.length) {
    svg.append(element('svg:text', {x: left, y: height / 2, class: 'label'}, text('NoData')));
    return;
  }
  let low = Math.min(0, ...values), high = Math.max(...values);
  if (high === low)
    high = low + 1;
  const x = t => left + (t - from) / Math.max(to - from, 1) * (width - left - right);
  const y = v => height - bottom - (v - low) / (high - low) * (height - top - bottom);
  svg.append(element('svg:line', {x1: left, y1: y(low), x2: width - right, y2: y(low), class: 'axis'}),
             element('svg:line', {x1: left, y1: top, x2: left, y2: height - bottom, class: 'axis'}),
             element('svg:text', {x: 2, y: top + 4, class: 'label'}, String(Math.round(high * 10) / 10)),
             element('svg:text', {x: 2, y: height - bottom, class: 'label'}, String(Math.round(low * 10) / 10)));
  const when = t => new Date(t).toLocaleString(texts.Language || undefined, {month: 'numeric', day: 'numeric', hour: '2-digit', minute: '2-digit'});
  svg.append(element('svg:text', {x: left, y: height - 4, class: 'label'}, when(from)),
             element('svg:text', {x: width - right, y: height - 4, class: 'label', 'text-anchor': 'end'}, when(to)));
  for (const t of resyncs)
    svg.append(element('svg:line', {x1: x(t), y1: top, x2: x(t), y2: height - bottom, class: 'resync'}));
  let legend = left + 4;
  for (const s of series) {
    svg.append(element('svg:path', {d: pathOf(s.values, i => x(times[i]), y), class: s.kind}));
    s.values.forEach((v, i) => { // a point between two gaps is a dot
      if (v !== null && (i === 0 || s.values[i - 1] === null) && (i + 1 === s.values.length || s.values[i + 1] === null))
        svg.append(element('svg:circle', {cx: x(times[i]), cy: y(v), r: 2, class: 'dot-' + s.kind}));
    });
    svg.append(element('svg:text', {x: legend, y: 12, class: 'label legend-' + s.kind}, s.label));
    legend += s.label.length * 7 + 16;
  }
  if (resyncs.length)
    svg.append(element('svg:text', {x: legend, y: 12, class: 'label legend-resync'}, text('Resync')));
}

async function showHistory() {
  const until = new Date();
  const since = new Date(until.getTime() - days * 86400000);
  const query = `since=${since.toISOString().slice(0, 19)}Z&until=${until.toISOString().slice(0, 19)}Z&points=300`;
  const history = await getJson('api/v1/history?' + query);
  const charts = {
    'chart-margin': ['ds_margin_db', 'us_margin_db'],
    'chart-rate': ['ds_rate_kbps', 'us_rate_kbps'],
    'chart-errors': ['ds_crc', 'us_crc'],
  };
  for (const [id, [ds, us]] of Object.entries(charts)) {
    const svg = document.getElementById(id);
    const times = history ? history.time.map(t => Date.parse(t)) : [];
    const series = history ? [{values: history.columns[ds], kind: 'ds', label: text('Downstream')},
                              {values: history.columns[us], kind: 'us', label: text('Upstream')}] : [];
    drawChart(svg, times, series, history ? history.resyncs.map(t => Date.parse(t)) : [], since.getTime(),
              until.getTime());
  }
}

async function showEvents() {
  const since = new Date(Date.now() - Math.max(days, 7) * 86400000);
  const answer = await getJson(`api/v1/events?since=${since.toISOString().slice(0, 19)}Z`);
  const list = document.getElementById('events');
  list.replaceChildren();
  for (const event of answer ? answer.events : []) {
    const item = element('li', {class: 'event', 'data-kind': event.kind});
    item.append(element('span', {class: 'when'}, localTime(event.time)), document.createTextNode(event.text));
    list.append(item);
  }
  if (!list.children.length)
    list.append(element('li', {}, text('NoEvents')));
}

async function showTones() {
  const tones = await getJson('api/v1/tones');
  const svg = document.getElementById('chart-tones');
  document.getElementById('tones-note').textContent = tones ? localTime(tones.time) : text('NoTones');
  svg.replaceChildren();
  svg.classList.toggle('empty', !tones);
  if (!tones)
    return;
  const width = Math.max(svg.clientWidth || 0, 300), height = 180, bottom = 18, top = 18;
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  const step = width / Math.max(tones.bits.length, 1);
  tones.bits.forEach((b, i) => {
    const h = b / 15 * (height - top - bottom);
    svg.append(element('svg:rect', {x: i * step, y: height - bottom - h, width: Math.max(step, 1), height: h, class: 'bits'}));
  });
  const y = v => height - bottom - v / 60 * (height - top - bottom);
  svg.append(element('svg:path', {d: pathOf(tones.snr_db, i => i * step, y), class: 'us'}));
  svg.append(element('svg:text', {x: 4, y: 12, class: 'label legend-ds'}, text('Bits') + ' / ' + text('Snr')));
}



async function refresh() {
  try {
    showStatus(await getJson('api/v1/status'));
    await Promise.all([showHistory(), showEvents(), showTones()]);
    document.getElementById('updated').textContent = text('Updated') + ': ' + localTime(new Date().toISOString());
  } catch (error) {
    showStatus(null);
  }
}

function chooseRange(button) {
  days = Number(button.dataset.days);
  for (const b of document.querySelectorAll('#ranges button'))
    b.classList.toggle('chosen', b === button);
  showHistory().catch(() => showStatus(null));
}

async function start() {
  texts = (await getJson('texts.json')) || {};
  document.documentElement.lang = texts.Language || '';
  document.title = text('PageTitle');
  document.getElementById('title').textContent = text('PageTitle');
  for (const node of document.querySelectorAll('[data-text]'))
    node.textContent = text(node.dataset.text);
  for (const button of document.querySelectorAll('#ranges button'))
    button.addEventListener('click', () => chooseRange(button));
  document.querySelector('#ranges button').classList.add('chosen');
  await refresh();
  setInterval(refresh, RefreshMs);
}

start();
