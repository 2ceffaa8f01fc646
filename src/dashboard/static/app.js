// Sorting and filtering of tables, and live updates: when the collector
// commits records or alarms, the server says so on a WebSocket and the page
// fetches itself again and replaces its main part (no reload, the filter
// and the sort order stay).
(function () {
  'use strict';
  const sortState = {};

  function sortKey(cell) {
    const v = cell.getAttribute('data-sort');
    const text = v !== null ? v : cell.textContent.trim();
    const n = Number(text);
    return text !== '' && !isNaN(n) ? n : text.toLowerCase();
  }

  function sortTable(table, column, descending) {
    const body = table.tBodies[0];
    const rows = Array.from(body.rows);
    rows.sort(function (a, b) {
      const x = sortKey(a.cells[column]), y = sortKey(b.cells[column]);
      const r = x < y ? -1 : x > y ? 1 : 0;
      return descending ? -r : r;
    });
    rows.forEach(function (row) { body.appendChild(row); });
    Array.from(table.tHead.rows[0].cells).forEach(function (th, i) {
      if (i === column) th.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
      else th.removeAttribute('aria-sort');
    });
  }

  function filterTable(input) {
    const table = document.getElementById(input.getAttribute('data-table'));
    if (!table) return;
    const words = input.value.trim().toLowerCase();
    Array.from(table.tBodies[0].rows).forEach(function (row) {
      row.hidden = words !== '' && row.textContent.toLowerCase().indexOf(words) < 0;
    });
  }

  function setUp(root) {
    root.querySelectorAll('table.sortable').forEach(function (table) {
      Array.from(table.tHead.rows[0].cells).forEach(function (th, i) {
        if (th.hasAttribute('data-nosort')) return;
        th.addEventListener('click', function () {
          const s = sortState[table.id];
          const descending = s && s.column === i ? !s.descending : i > 0;
          sortState[table.id] = { column: i, descending: descending };
          sortTable(table, i, descending);
        });
      });
      const s = sortState[table.id];
      if (s) sortTable(table, s.column, s.descending);
    });
    root.querySelectorAll('input[data-table]').forEach(function (input) {
      input.addEventListener('input', function () { filterTable(input); });
      filterTable(input);
    });
  }

  let refreshing = false, again = false;
  function refresh() {
    if (refreshing) { again = true; return; }
    refreshing = true;
    fetch(location.href, { credentials: 'same-origin', cache: 'no-store' })
      .then(function (r) { return r.ok && !r.redirected ? r.text() : null; })
      .then(function (html) {
        if (html === null) return;
        const fresh = new DOMParser().parseFromString(html, 'text/html').querySelector('main');
        const main = document.querySelector('main');
        if (!fresh || !main) return;
        const focused = document.activeElement && document.activeElement.id;
        const filters = {};
        main.querySelectorAll('input[data-table]').forEach(function (i) { filters[i.id] = i.value; });
        fresh.querySelectorAll('input[data-table]').forEach(function (i) {
          if (filters[i.id] !== undefined) i.value = filters[i.id];
        });
        main.replaceWith(fresh);
        setUp(fresh);
        if (focused && document.getElementById(focused)) document.getElementById(focused).focus();
        document.body.setAttribute('data-updated', String(Date.now()));
      })
      .catch(function () {})
      .finally(function () {
        refreshing = false;
        if (again) { again = false; refresh(); }
      });
  }

  function live() {
    const token = document.body.getAttribute('data-live');
    if (!token) return;
    const dot = document.getElementById('live');
    const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host +
                             '/live?t=' + encodeURIComponent(token));
    ws.onopen = function () { if (dot) dot.classList.add('on'); };
    ws.onmessage = function () { refresh(); };
    ws.onclose = function () {
      if (dot) dot.classList.remove('on');
      setTimeout(live, 2000);
    };
  }

  document.addEventListener('DOMContentLoaded', function () {
    setUp(document);
    live();
  });
})();
