// Stand-ins for what the page's scripts take from the browser, for the
// script tests: a window's location, history and events, and a document
// whose elements hold text, children, attributes and listeners.
"use strict";

const assert = require("node:assert");

// A window with a location, a session history of one document whose entries
// differ in their fragments and states, and events: Back and Forward fire
// popstate and then hashchange, as a browser does between such entries.
// Back from the first entry leaves the document (left is then set).
// edit(url) is a fragment edited by hand, reload() loads the document again.
function fake_window(hash) {
  const listeners = {popstate: [], hashchange: []};
  const entries = [hash], states = [null];
  let at = 0;
  const win = {
    location: {hash},
    left: false,
    addEventListener: (type, f) => listeners[type].push(f),
    // the document loaded again: its listeners gone, its entries kept
    reload: () => Object.values(listeners).forEach((l) => l.splice(0)),
    fire: (type) => listeners[type].forEach((f) => f({})),
    go: (by) => {
      if (at + by < 0) win.left = true;
      if (at + by < 0 || at + by >= entries.length) return;
      at += by;
      win.location.hash = entries[at];
      win.fire("popstate");
      win.fire("hashchange");
    },
    edit: (url) => {
      entries.splice(at + 1, entries.length, url);
      states.splice(at + 1, states.length, null);
      at = entries.length - 1;
      win.location.hash = url;
      win.fire("popstate");
      win.fire("hashchange");
    },
    history: {
      get state() {
        return states[at];
      },
      pushState: (state, title, url) => {
        assert.match(url, /^#/);
        entries.splice(at + 1, entries.length, url);
        states.splice(at + 1, states.length, state);
        at = entries.length - 1;
        win.location.hash = url;
      },
      replaceState: (state, title, url = entries[at]) => {
        assert.match(url, /^#|^$/);
        entries[at] = url;
        states[at] = state;
        win.location.hash = url;
      },
      back: () => win.go(-1),
      forward: () => win.go(1),
    },
    entries,
  };
  return win;
}

// An element: its tag, text, class, data, attributes, style, children and
// listeners; fire(type, fields) calls its listeners with an event of those
// fields (preventDefault recorded), and on to its parent's, as events bubble.
class FakeElement {
  constructor(document, tag) {
    Object.assign(this, {ownerDocument: document, tagName: tag.toUpperCase(), children: [],
                         parent: null, className: "", dataset: {}, attributes: {}, style: {},
                         hidden: false, listeners: {}, own: ""});
  }
  get textContent() {
    return this.own + this.children.map((c) => c.textContent).join("");
  }
  set textContent(text) {
    this.replaceChildren();
    this.own = String(text);
  }
  // the text as lines: each child element's on a line of its own
  get lines() {
    return this.children.length === 0 ? [this.own] : this.children.flatMap((c) => c.lines);
  }
  append(...nodes) {
    for (const n of nodes) {
      n.parent = this;
      this.children.push(n);
    }
  }
  replaceChildren(...nodes) {
    this.children = [];
    this.own = "";
    this.append(...nodes);
  }
  setAttribute(name, value) {
    this.attributes[name] = String(value);
  }
  addEventListener(type, f) {
    (this.listeners[type] ??= []).push(f);
  }
  fire(type, fields = {}) {
    const event = {type, target: this, defaultPrevented: false, ...fields};
    event.preventDefault = () => { event.defaultPrevented = true; };
    for (let at = this; at !== null; at = at.parent) {
      for (const f of at.listeners[type] ?? []) f(event);
    }
    for (const f of this.ownerDocument.listeners[type] ?? []) f(event);
    return event;
  }
  // the nearest of itself and its ancestors of a tag ("li", "button")
  closest(tag) {
    let at = this;
    while (at !== null && at.tagName !== tag.toUpperCase()) at = at.parent;
    return at;
  }
  contains(other) {
    for (let at = other; at !== null; at = at.parent) if (at === this) return true;
    return false;
  }
  focus() {
    this.ownerDocument.activeElement = this;
  }
  blur() {
    if (this.ownerDocument.activeElement === this) this.ownerDocument.activeElement = null;
  }
  get offsetWidth() {
    return 100;
  }
  get offsetHeight() {
    return 40;
  }
}

// A document that makes such elements, and hears every event they fire
// after them (addEventListener); installed as the global document
// (and a window of 800 x 600) while the page's scripts run in a test.
function fake_document(t) {
  const document = {activeElement: null, listeners: {}};
  document.addEventListener = (type, f) => (document.listeners[type] ??= []).push(f);
  document.createElement = (tag) => new FakeElement(document, tag);
  const saved = {document: globalThis.document, window: globalThis.window};
  globalThis.document = document;
  globalThis.window = {innerWidth: 800, innerHeight: 600, addEventListener: () => {}};
  t.after(() => Object.assign(globalThis, saved));
  return document;
}

module.exports = {fake_window, fake_document};
