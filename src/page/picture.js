// Saving the picture: the canvas as PNG at its size in device pixels, or
// the frame painted again as SVG (svg.js), names included, each with the
// legend as the page shows it drawn in its corner, named after the page's
// title. Each goes out as a download of a blob URL: nothing leaves the
// machine.
import {create_svg_context} from "./svg.js";

const LEGEND_FONT = "12px system-ui, sans-serif";
const LEGEND_LINE_PX = 18;

// The legend element's lines: [colour or null, text] each.
function legend_lines(legend) {
  if (legend.hidden) return [];
  const lines = [];
  for (const e of legend.children) {
    if (e.tagName === "UL") {
      for (const li of e.children) {
        lines.push([li.firstChild.style.background, li.lastChild.textContent]);
      }
    } else {
      lines.push([null, e.textContent]);
    }
  }
  return lines;
}

// Draws the legend's lines in the bottom right corner of a picture of
// width x height.
export function paint_legend(ctx, lines, width, height, measure) {
  if (lines.length === 0) return;
  const w = 16 + Math.max(...lines.map(([c, t]) => measure(LEGEND_FONT, t) + (c ? 16 : 0)));
  const h = 8 + LEGEND_LINE_PX * lines.length;
  const x = width - 8 - w, y = height - 8 - h;
  ctx.globalAlpha = 0.8;
  ctx.fillStyle = "#1a1c21";
  ctx.fillRect(x, y, w, h);
  ctx.globalAlpha = 1;
  ctx.font = LEGEND_FONT;
  ctx.textAlign = "left";
  ctx.textBaseline = "middle";
  lines.forEach(([color, text], i) => {
    const ly = y + 4 + LEGEND_LINE_PX * (i + 0.5);
    let tx = x + 8;
    if (color) {
      ctx.fillStyle = color;
      ctx.beginPath();
      ctx.arc(tx + 5, ly, 5, 0, 2 * Math.PI);
      ctx.fill();
      tx += 16;
    }
    ctx.fillStyle = color ? "#bbbbcc" : "#e8e8e8";
    ctx.fillText(text, tx, ly);
  });
}

// The file name of a picture: the title with characters that file names
// do not take as "_".
export function picture_name(title, type) {
  const base = title.replace(/[\u0000-\u001f\u007f/\\:*?"<>|]/g, "_").slice(0, 120);
  return (base === "" ? "spantree" : base) + "." + type;
}

export function create_picture_saver(canvas, view, title, legend) {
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
    const {width, height} = view.size();
    const lines = legend_lines(legend);
    if (type === "png") {
      // the canvas as it is, the legend drawn over a copy of it
      const copy = document.createElement("canvas");
      copy.width = canvas.width;
      copy.height = canvas.height;
      const c = copy.getContext("2d");
      c.drawImage(canvas, 0, 0);
      c.setTransform(canvas.width / width, 0, 0, canvas.height / height, 0, 0);
      paint_legend(c, lines, width, height, measure);
      blob = await new Promise((resolve, reject) => copy.toBlob(
          (b) => (b ? resolve(b) : reject(new Error("the picture could not be made"))),
          "image/png"));
    } else {
      const c = create_svg_context(width, height, measure, namespace);
      view.paintOnto(c);
      paint_legend(c, lines, width, height, measure);
      blob = new Blob([c.toString()], {type: "image/svg+xml"});
    }
    last = {name: picture_name(title, type), blob};
    download(blob, last.name);
  }
  return {
    save: (type) => (saving = make(type)),
    // the last picture saved, once the save begun last has ended
    last: () => saving.catch(() => {}).then(() => last),
  };
}
