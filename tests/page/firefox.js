// Headless Firefox driven over WebDriver BiDi, with Node's built-ins only:
// the WebSocket of `node --experimental-websocket`. The same interface as
// chromium.js. Each browser gets a profile, HOME, cache and downloads folder
// of its own inside the caller's directory, and prefs that keep it off the
// network.
"use strict";

const {spawn} = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const {find_browser} = require("./find_browser.js");

// The page opens file:// only. These prefs turn off the services that would
// reach out on their own; MOZ_DISABLE_NONLOCAL_CONNECTIONS, set at launch,
// refuses any connection off the machine, and is what makes a release build
// take the remote settings server given here.
const prefs = {
  "app.normandy.enabled": false,
  "app.update.auto": false,
  "browser.aboutwelcome.enabled": false,
  "browser.newtabpage.enabled": false,
  "browser.safebrowsing.blockedURIs.enabled": false,
  "browser.safebrowsing.downloads.enabled": false,
  "browser.safebrowsing.downloads.remote.enabled": false,
  "browser.safebrowsing.malware.enabled": false,
  "browser.safebrowsing.phishing.enabled": false,
  "browser.safebrowsing.provider.google.updateURL": "",
  "browser.safebrowsing.provider.google4.updateURL": "",
  "browser.safebrowsing.provider.mozilla.updateURL": "",
  "browser.search.update": false,
  "browser.shell.checkDefaultBrowser": false,
  "browser.startup.homepage_override.mstone": "ignore",
  "browser.startup.page": 0,
  "captivedetect.canonicalURL": "",
  "datareporting.healthreport.uploadEnabled": false,
  "datareporting.policy.dataSubmissionEnabled": false,
  "extensions.getAddons.cache.enabled": false,
  "extensions.update.enabled": false,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "network.dns.disablePrefetch": true,
  "network.prefetch-next": false,
  "services.settings.server": "data:,#remote-settings-dummy/v1",
  "toolkit.telemetry.enabled": false,
  "toolkit.telemetry.server": "",
  "toolkit.telemetry.unified": false,
};

// WebDriver's code points for the named keys that have no character.
const keyValues = {Enter: "\uE007", Home: "\uE011", Escape: "\uE00C", ArrowUp: "\uE013",
                   ArrowDown: "\uE015", Shift: "\uE008", Backspace: "\uE003", Tab: "\uE004",
                   End: "\uE010"};

// A value as the page serialised it, back into JavaScript.
function value_of(v) {
  switch (v.type) {
    case "undefined":
      return undefined;
    case "null":
      return null;
    case "string":
    case "boolean":
      return v.value;
    case "number":  // NaN, -0 and the infinities come as strings
      return Number(v.value);
    case "array":
      return v.value.map(value_of);
    case "object":
      return Object.fromEntries(v.value.map(([key, x]) => [key, value_of(x)]));
    default:
      throw new Error(`the page returned a ${v.type}, which is not a value`);
  }
}

class browser {
  // Starts Firefox with a viewport of width x height CSS pixels at device
  // scale 1; with touch, as a phone: touch events on, and a coarse pointer
  // without hover as the only one, for the page's media queries.
  static async launch(dir, {width = 1000, height = 800, touch = false} = {}) {
    if (typeof WebSocket !== "function") {
      throw new Error("no WebSocket in this node: run it with --experimental-websocket");
    }
    const home = path.join(dir, "home");
    const profile = path.join(dir, "profile");
    fs.mkdirSync(path.join(home, "cache"), {recursive: true});
    fs.mkdirSync(profile);
    const touchPrefs = touch ? {"dom.w3c_touch_events.enabled": 1,
                                "ui.primaryPointerCapabilities": 1, "ui.allPointerCapabilities": 1}
                             : {};
    const downloads = {"browser.download.dir": path.join(dir, "downloads"),
                       "browser.download.folderList": 2, "browser.download.useDownloadDir": true};
    fs.writeFileSync(path.join(profile, "user.js"),
                     Object.entries({...prefs, ...touchPrefs, ...downloads})
                         .map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`)
                         .join(""));
    const child = spawn(find_browser("FIREFOX", ["firefox-esr", "firefox"]), [
      "--headless", "--remote-debugging-port=0", "--profile", profile, "about:blank",
    ], {
      stdio: ["ignore", "ignore", "pipe"],
      env: {...process.env, HOME: home, XDG_CACHE_HOME: path.join(home, "cache"),
            XDG_CONFIG_HOME: path.join(home, "config"), MOZ_CRASHREPORTER_DISABLE: "1",
            MOZ_DISABLE_NONLOCAL_CONNECTIONS: "1"},
    });
    const b = new browser(child);
    let timer;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error("firefox did not start within 60 s: " + b.stderr)),
                         60000);
    });
    try {
      await Promise.race([b.start(width, height), late]);
    } catch (error) {
      await b.close();
      throw error;
    } finally {
      clearTimeout(timer);
    }
    return b;
  }

  async start(width, height) {
    await this.connect(await this.listening);
    await this.send("session.new", {capabilities: {}});
    const {contexts} = await this.send("browsingContext.getTree", {maxDepth: 0});
    this.context = contexts[0].context;
    await this.send("session.subscribe", {events: ["log.entryAdded"]});
    await this.send("browsingContext.setViewport",
                    {context: this.context, viewport: {width, height}, devicePixelRatio: 1});
  }

  constructor(child) {
    this.child = child;
    this.socket = null;
    this.next = 1;
    this.waiting = new Map();
    this.errors = [];  // console errors and uncaught exceptions
    this.stderr = "";
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    // Unlike Chromium on its pipe, Firefox outlives us unless killed.
    const reap = () => child.kill("SIGKILL");
    process.on("exit", reap);
    this.exited.then(() => process.off("exit", reap));
    // Firefox names the server's address on stderr once it listens.
    this.listening = new Promise((resolve, reject) => {
      child.stderr.on("data", (chunk) => {
        this.stderr = (this.stderr + chunk.toString("utf8")).slice(-4000);
        const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(this.stderr);
        if (m) resolve(m[1]);
      });
      this.exited.then(() => reject(new Error("firefox exited: " + this.stderr)));
    });
    this.exited.then(() => {
      for (const {reject} of this.waiting.values()) {
        reject(new Error("firefox exited: " + this.stderr));
      }
      this.waiting.clear();
    });
  }

  connect(address) {
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(address + "/session");
      socket.onopen = () => {
        this.socket = socket;
        resolve();
      };
      socket.onerror = () => reject(new Error("cannot connect to " + address + ": " + this.stderr));
      socket.onmessage = (event) => this.receive(JSON.parse(event.data));
    });
  }

  receive(message) {
    if (message.type === "event") {
      const p = message.params;
      if (message.method === "log.entryAdded" && p.level === "error") {
        const kind = {console: "console.error", javascript: "exception"}[p.type] ?? "log";
        this.errors.push(kind + ": " + p.text);
      }
      return;
    }
    const w = this.waiting.get(message.id);
    if (!w) return;
    this.waiting.delete(message.id);
    if (message.type === "error") {
      w.reject(new Error(`${w.method}: ${message.error}: ${message.message}`));
    } else {
      w.resolve(message.result);
    }
  }

  send(method, params) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {resolve, reject, method});
      this.socket.send(JSON.stringify({id, method, params}));
    });
  }

  // Loads url and waits for its load event.
  async open(url) {
    await this.send("browsingContext.navigate", {context: this.context, url, wait: "complete"});
  }

  // Loads the page again, as the browser's Reload does.
  async reload() {
    await this.send("browsingContext.reload", {context: this.context, wait: "complete"});
  }

  // The value of a JavaScript expression in the page, promises awaited.
  async eval(expression) {
    const r = await this.send("script.evaluate", {
      expression, target: {context: this.context}, awaitPromise: true, resultOwnership: "none",
    });
    if (r.type === "exception") throw new Error("in page: " + r.exceptionDetails.text);
    return value_of(r.result);
  }

  perform(source) {
    return this.send("input.performActions", {context: this.context, actions: [source]});
  }

  // A mouse event as chromium.js names it: mouseMoved, mousePressed,
  // mouseReleased (extra.button, default left) or mouseWheel (extra.deltaX,
  // extra.deltaY). The press and release happen at x, y.
  async mouse(type, x, y, extra = {}) {
    if (type === "mouseWheel") {
      await this.perform({type: "wheel", id: "wheel", actions: [
        {type: "scroll", x, y, deltaX: extra.deltaX ?? 0, deltaY: extra.deltaY ?? 0},
      ]});
      return;
    }
    const actions = [{type: "pointerMove", x, y}];
    const button = {left: 0, middle: 1, right: 2}[extra.button ?? "left"];
    if (type === "mousePressed") {
      actions.push({type: "pointerDown", button});
    } else if (type === "mouseReleased") {
      actions.push({type: "pointerUp", button});
    } else if (type !== "mouseMoved") {
      throw new Error("unknown mouse event " + type);
    }
    await this.perform({type: "pointer", id: "mouse", parameters: {pointerType: "mouse"}, actions});
  }

  // A click at x, y, with Shift held when shift is set: the key's and the
  // pointer's actions side by side, tick by tick.
  async click(x, y, {shift = false} = {}) {
    const pointer = {type: "pointer", id: "mouse", parameters: {pointerType: "mouse"}, actions: [
      {type: "pointerMove", x, y}, {type: "pointerDown", button: 0}, {type: "pointerUp", button: 0},
    ]};
    if (!shift) {
      await this.perform(pointer);
      return;
    }
    pointer.actions.unshift({type: "pause"});
    pointer.actions.push({type: "pause"});
    const key = {type: "key", id: "keyboard", actions: [
      {type: "keyDown", value: keyValues.Shift}, {type: "pause"}, {type: "pause"},
      {type: "pause"}, {type: "keyUp", value: keyValues.Shift},
    ]};
    await this.send("input.performActions", {context: this.context, actions: [key, pointer]});
  }

  // A key pressed and released: a character or a key of keyValues, with
  // Shift held when shift is set. Firefox derives the code from the key, so
  // code is not needed.
  async key(key, code = key, {shift = false} = {}) {
    const value = keyValues[key] ?? key;
    if ([...value].length !== 1) throw new Error("no WebDriver key for " + key);
    let actions = [{type: "keyDown", value}, {type: "keyUp", value}];
    if (shift) {
      actions = [{type: "keyDown", value: keyValues.Shift}, ...actions,
                 {type: "keyUp", value: keyValues.Shift}];
    }
    await this.perform({type: "key", id: "keyboard", actions});
  }

  // Touch gestures as chromium.js makes them, as WebDriver's touch
  // pointers: a tap, a press held for ms, a one-finger swipe, and a pinch
  // of two fingers about (x, y) from d0 to d1 apart.
  finger(id, actions) {
    return {type: "pointer", id, parameters: {pointerType: "touch"}, actions};
  }
  // One step of a drag as chromium.js's pointer makes it: the pointer stays
  // down from one action to the next.
  async pointer(kind, phase, x, y) {
    const actions = [{type: "pointerMove", x, y}];
    if (phase === "down") actions.push({type: "pointerDown", button: 0});
    if (phase === "up") actions.push({type: "pointerUp", button: 0});
    await this.perform(kind === "touch" ? this.finger("finger0", actions)
                                        : {type: "pointer", id: "mouse", parameters: {pointerType: "mouse"}, actions});
  }
  async tap(x, y) {
    await this.perform(this.finger("finger0", [{type: "pointerMove", x, y},
                                               {type: "pointerDown", button: 0},
                                               {type: "pointerUp", button: 0}]));
  }
  async longPress(x, y, ms) {
    await this.perform(this.finger("finger0", [{type: "pointerMove", x, y},
                                               {type: "pointerDown", button: 0},
                                               {type: "pause", duration: ms},
                                               {type: "pointerUp", button: 0}]));
  }
  async swipe(x0, y0, x1, y1, steps = 10) {
    const actions = [{type: "pointerMove", x: x0, y: y0}, {type: "pointerDown", button: 0}];
    for (let i = 1; i <= steps; ++i) {
      actions.push({type: "pointerMove", duration: 16, x: Math.round(x0 + (x1 - x0) * i / steps),
                    y: Math.round(y0 + (y1 - y0) * i / steps)});
    }
    actions.push({type: "pointerUp", button: 0});
    await this.perform(this.finger("finger0", actions));
  }
  async pinch(x, y, d0, d1, steps = 10) {
    const finger = (side) => {
      const at = (d) => ({x: Math.round(x + side * d / 2), y});
      const actions = [{type: "pointerMove", ...at(d0)}, {type: "pointerDown", button: 0}];
      for (let i = 1; i <= steps; ++i) {
        actions.push({type: "pointerMove", duration: 16, ...at(d0 + (d1 - d0) * i / steps)});
      }
      actions.push({type: "pointerUp", button: 0});
      return actions;
    };
    await this.send("input.performActions", {context: this.context, actions: [
      this.finger("finger0", finger(-1)), this.finger("finger1", finger(1))]});
  }

  // Text typed into the focused element, one key per character: WebDriver
  // has no way to insert text without keys.
  async insertText(text) {
    const actions = [];
    for (const value of text) actions.push({type: "keyDown", value}, {type: "keyUp", value});
    await this.perform({type: "key", id: "keyboard", actions});
  }

  async screenshot(file) {
    const {data} = await this.send("browsingContext.captureScreenshot", {context: this.context});
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }

  // Asks Firefox to quit, and kills it if it has not within 5 s.
  async close() {
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
    if (this.socket) {
      try {
        await Promise.race([this.send("browser.close", {}), this.exited]);
      } catch (error) {
        // it may be gone already
      }
    }
    await this.exited;
    clearTimeout(timer);
    if (this.socket) this.socket.close();
    this.child.stderr.destroy();
  }
}

module.exports = {browser};
