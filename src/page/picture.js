// Saving the picture: the canvas as PNG at its size in device pixels, or
// the frame painted again as SVG (svg.js), names included. Each goes out as
// a download of a blob URL: nothing leaves the machine.
import {create_svg_context} from "./svg.js";

export function create_picture_saver(canvas, view) {
  const measurer = document.createElement("canvas").getContext("2d");
  // SVG's namespace as the browser's HTML parser gives it to an <svg>, so
  // that the page's text names no URL at all
  const probe = document.createElement("div");
  probe.innerHTML = "<svg></svg>";
  const namespace = probe.firstChild.namespaceURI;
  const measure = (font, text) => {
    measurer.font = font;
    return measurer.measureText(text).width;
  };
  let last = null;  // {name, blob} of the last picture saved
  let saving = Promise.resolve();  // the last save begun
  const download = (blob, name) => {
    const url = URL.createObjectURL(blob);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.hidden = true;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  };
  // Saves the picture as "png" or "svg".
  async function make(type) {
    let blob;
    if (type === "png") {
      blob = await new Promise((resolve, reject) => canvas.toBlob(
          (b) => (b ? resolve(b) : reject(new Error("the picture could not be made"))),
          "image/png"));
    } else {
      const {width, height} = view.size();
      const c = create_svg_context(width, height, measure, namespace);
      view.paintOnto(c);
      blob = new Blob([c.toString()], {type: "image/svg+xml"});
    }
    last = {name: "spantree." + type, blob};
    download(blob, last.name);
  }
  return {
    save: (type) => (saving = make(type)),
    // the last picture saved, once the save begun last has ended
    last: () => saving.catch(() => {}).then(() => last),
  };
}
