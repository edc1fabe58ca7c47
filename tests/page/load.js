// Loads page scripts (src/page/) as the modules they are: each file's
// imports loaded first (each file once), then the file run in a scope of
// its own with what it imports, giving what it exports. A page script that
// uses a name it does not import fails here as it would in the page.
//
// They run in functions of this realm rather than in vm contexts, or as
// Node's own modules: in a context every global is looked up through the
// context's interceptors, which made the layout ten times slower than in a
// browser, and the scripts are the page's, not a package's.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const {read_module, strip_module} = require("./modules.js");

const PAGE_DIR = path.join(__dirname, "..", "..", "src", "page");
const loaded = new Map();  // file -> its exports

function load_module(file, chain) {
  if (loaded.has(file)) return loaded.get(file);
  if (chain.includes(file)) throw new Error("imports in a circle: " + [...chain, file].join(" > "));
  const m = read_module(file, fs.readFileSync(path.join(PAGE_DIR, file), "utf8"));
  const names = [], values = [];
  for (const i of m.imports) {
    const from = load_module(i.from, [...chain, file]);
    for (const name of i.names) {
      if (!(name in from)) throw new Error(`${file} imports ${name}, which ${i.from} does not export`);
      names.push(name);
      values.push(from[name]);
    }
  }
  const body = `"use strict";\n${strip_module(m)}\nreturn {${m.exports.join(", ")}};\n` +
      `//# sourceURL=${file}`;
  // eslint-disable-next-line no-new-func
  const exports = Object.freeze(new Function(...names, body)(...values));
  loaded.set(file, exports);
  return exports;
}

// What the files export, all in one object.
function load_page(...files) {
  return Object.assign({}, ...files.map((f) => load_module(f, [])));
}

// A top-level constant of the loaded scripts.
function constant(loaded, name) {
  return loaded[name];
}

module.exports = {load_page, constant, PAGE_DIR};
