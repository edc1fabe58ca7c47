// The browser binary a driver runs: the path in the environment variable
// the tests set, else the first of names found on PATH.
"use strict";

const {execFileSync} = require("node:child_process");

function find_browser(variable, names) {
  if (process.env[variable]) return process.env[variable];
  for (const name of names) {
    try {
      return execFileSync("sh", ["-c", "command -v " + name], {encoding: "utf8"}).trim();
    } catch (error) {
      // not on PATH: try the next name
    }
  }
  throw new Error(names[0] + " not found on PATH (tools/deps " + names[0] + " installs it)");
}

module.exports = {find_browser};
