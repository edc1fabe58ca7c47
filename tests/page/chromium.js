// Headless Chromium driven over the DevTools protocol on
// --remote-debugging-pipe, with Node's built-ins only. Each browser gets a
// profile, HOME, cache and downloads folder of its own inside the caller's
// directory.
"use strict";

const {spawn} = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const {find_browser} = require("./find_browser.js");

// The virtual key codes Chromium needs to act on a key.
const keyCodes = {Backspace: 8, Tab: 9, Enter: 13, Escape: 27, Home: 36, ArrowUp: 38,
                  ArrowDown: 40};

class browser {
  // Starts Chromium with a window of width x height CSS pixels at device
  // scale 1; with touch, as a phone: a touch screen and no mouse.
  static async launch(dir, {width = 1000, height = 800, touch = false} = {}) {
    const home = path.join(dir, "home");
    fs.mkdirSync(path.join(home, "cache"), {recursive: true});
    const args = [
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-default-apps", "--disable-extensions", "--mute-audio",
      "--force-device-scale-factor=1", `--window-size=${width},${height}`,
      `--user-data-dir=${path.join(dir, "profile")}`, "--remote-debugging-pipe", "about:blank",
    ];
    // Chromium's sandbox cannot start as root; the users it is run by are not.
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    const child = spawn(find_browser("CHROMIUM", ["chromium", "chromium-browser"]), args, {
      stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"],
      env: {...process.env, HOME: home, XDG_CACHE_HOME: path.join(home, "cache"),
            XDG_CONFIG_HOME: path.join(home, "config")},
    });
    const b = new browser(child);
    await b.send("Browser.setDownloadBehavior",
                 {behavior: "allow", downloadPath: path.join(dir, "downloads")});
    const {targetInfos} = await b.send("Target.getTargets");
    const page = targetInfos.find((t) => t.type === "page");
    const {sessionId} = await b.send("Target.attachToTarget", {targetId: page.targetId, flatten: true});
    b.session = sessionId;
    await b.command("Page.enable");
    await b.command("Runtime.enable");
    await b.command("Log.enable");
    await b.command("Emulation.setDeviceMetricsOverride",
                    {width, height, deviceScaleFactor: 1, mobile: touch});
    if (touch) {
      await b.command("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
    }
    return b;
  }

  constructor(child) {
    this.child = child;
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.errors = [];  // console errors, uncaught exceptions and failed loads
    this.stderr = "";
    let buffered = "";
    child.stdio[4].on("data", (chunk) => {
      buffered += chunk.toString("utf8");
      let end;
      while ((end = buffered.indexOf("\0")) >= 0) {
        this.receive(JSON.parse(buffered.slice(0, end)));
        buffered = buffered.slice(end + 1);
      }
    });
    child.stderr.on("data", (chunk) => {
      this.stderr = (this.stderr + chunk.toString("utf8")).slice(-4000);
    });
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    this.exited.then(() => {
      for (const {reject} of this.waiting.values()) {
        reject(new Error("chromium exited: " + this.stderr));
      }
      this.waiting.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const w = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) {
        w.reject(new Error(w.method + ": " + message.error.message));
      } else {
        w.resolve(message.result);
      }
      return;
    }
    const p = message.params || {};
    if (message.method === "Runtime.consoleAPICalled" && p.type === "error") {
      this.errors.push("console.error: " + p.args.map((a) => a.value ?? a.description).join(" "));
    } else if (message.method === "Runtime.exceptionThrown") {
      this.errors.push("exception: " + (p.exceptionDetails.exception?.description ??
                                         p.exceptionDetails.text));
    } else if (message.method === "Log.entryAdded" && p.entry.level === "error") {
      this.errors.push("log: " + p.entry.text);
    }
    for (const l of this.listeners) l(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {resolve, reject, method});
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // A command to the page.
  command(method, params = {}) {
    return this.send(method, params, this.session);
  }

  // Loads url and waits for its load event.
  async open(url) {
    const loaded = this.loaded();
    await this.command("Page.navigate", {url});
    await loaded;
  }

  // Loads the page again, as the browser's Reload does.
  async reload() {
    const loaded = this.loaded();
    await this.command("Page.reload");
    await loaded;
  }

  loaded() {
    return new Promise((resolve) => {
      const l = (m) => {
        if (m.method === "Page.loadEventFired") {
          this.listeners.splice(this.listeners.indexOf(l), 1);
          resolve();
        }
      };
      this.listeners.push(l);
    });
  }

  // The value of a JavaScript expression in the page, promises awaited.
  async eval(expression) {
    const r = await this.command("Runtime.evaluate",
                                 {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) {
      throw new Error("in page: " + (r.exceptionDetails.exception?.description ??
                                     r.exceptionDetails.text));
    }
    return r.result.value;
  }

  async mouse(type, x, y, extra = {}) {
    await this.command("Input.dispatchMouseEvent", {type, x, y, ...extra});
  }

  // A click at x, y, with Shift held when shift is set.
  async click(x, y, {shift = false} = {}) {
    const modifiers = shift ? 8 : 0;
    await this.mouse("mouseMoved", x, y, {modifiers});
    await this.mouse("mousePressed", x, y, {button: "left", buttons: 1, clickCount: 1, modifiers});
    await this.mouse("mouseReleased", x, y, {button: "left", buttons: 0, clickCount: 1, modifiers});
  }

  // A key pressed and released, with Shift held when shift is set.
  async key(key, code = key, {shift = false} = {}) {
    const windowsVirtualKeyCode = keyCodes[key] ?? 0, modifiers = shift ? 8 : 0;
    await this.command("Input.dispatchKeyEvent",
                       {type: "keyDown", key, code, windowsVirtualKeyCode, modifiers});
    await this.command("Input.dispatchKeyEvent",
                       {type: "keyUp", key, code, windowsVirtualKeyCode, modifiers});
  }

  // Touch gestures, as touch events of the emulated touch screen (launch
  // with touch: true): a tap, a press held for ms, a one-finger swipe, and
  // a pinch of two fingers about (x, y) from d0 to d1 apart.
  async touch(type, points) {
    await this.command("Input.dispatchTouchEvent",
                       {type, touchPoints: points.map(([x, y], id) => ({x, y, id}))});
  }
  // One step of a drag by a mouse's left button or a finger (kind "mouse"
  // or "touch"): phase "down", "move" or "up", at x, y.
  async pointer(kind, phase, x, y) {
    if (kind === "touch") {
      await this.touch({down: "touchStart", move: "touchMove", up: "touchEnd"}[phase],
                       phase === "up" ? [] : [[x, y]]);
      return;
    }
    if (phase === "down") await this.mouse("mouseMoved", x, y);
    await this.mouse({down: "mousePressed", move: "mouseMoved", up: "mouseReleased"}[phase], x, y,
                     {button: "left", buttons: phase === "up" ? 0 : 1, clickCount: phase === "move" ? 0 : 1});
  }
  async tap(x, y) {
    await this.touch("touchStart", [[x, y]]);
    await this.touch("touchEnd", []);
  }
  async longPress(x, y, ms) {
    await this.touch("touchStart", [[x, y]]);
    await new Promise((r) => setTimeout(r, ms));
    await this.touch("touchEnd", []);
  }
  async swipe(x0, y0, x1, y1, steps = 10) {
    await this.touch("touchStart", [[x0, y0]]);
    for (let i = 1; i <= steps; ++i) {
      await this.touch("touchMove", [[x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps]]);
      await new Promise((r) => setTimeout(r, 16));
    }
    await this.touch("touchEnd", []);
  }
  async pinch(x, y, d0, d1, steps = 10) {
    const at = (d) => [[x - d / 2, y], [x + d / 2, y]];
    await this.touch("touchStart", at(d0));
    for (let i = 1; i <= steps; ++i) {
      await this.touch("touchMove", at(d0 + (d1 - d0) * i / steps));
      await new Promise((r) => setTimeout(r, 16));
    }
    await this.touch("touchEnd", []);
  }

  // Text inserted into the focused element as one input, without keys.
  async insertText(text) {
    await this.command("Input.insertText", {text});
  }

  async screenshot(file) {
    const {data} = await this.command("Page.captureScreenshot", {format: "png"});
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), this.exited]);
    } catch (error) {
      // it may be gone already
    }
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
    await this.exited;
    clearTimeout(timer);
    for (const stream of [this.child.stdio[3], this.child.stdio[4], this.child.stderr]) {
      stream.destroy();
    }
  }
}

module.exports = {browser};
