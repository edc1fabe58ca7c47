// Loads page scripts (src/page/) into a fresh context, the way the page's
// one <script> holds them, and returns that context: its global functions.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const PAGE_DIR = path.join(__dirname, "..", "..", "src", "page");

function load_page(...files) {
  const context = vm.createContext({TextDecoder});
  for (const f of files) {
    const file = path.join(PAGE_DIR, f);
    vm.runInContext(fs.readFileSync(file, "utf8"), context, {filename: file});
  }
  return context;
}

// A top-level const of the loaded scripts, which is no property of the context.
function constant(context, name) {
  return vm.runInContext(name, context);
}

module.exports = {load_page, constant, PAGE_DIR};
