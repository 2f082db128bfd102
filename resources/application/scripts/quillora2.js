/* Draws the exported glyph outlines, erased areas, words and translations over the page
   picture from the image map and the hidden text blocks, in the language the selector
   names. Needs no library. */
(function () {
    "use strict";

    var svgNs = "http://www.w3.org/2000/svg";

    function data(element) {
        try {
            return JSON.parse(element.getAttribute("data-quillsight") || "{}");
        } catch (e) {
            return {};
        }
    }

    function numbers(text) {
        return (text || "").split(",").map(function (n) { return parseFloat(n) || 0; });
    }

    function bounds(coords) {
        var xs = [], ys = [];
        for (var i = 0; i + 1 < coords.length; i += 2) {
            xs.push(coords[i]);
            ys.push(coords[i + 1]);
        }
        var left = Math.min.apply(null, xs), top = Math.min.apply(null, ys);
        return { x: left, y: top, w: Math.max.apply(null, xs) - left,
                 h: Math.max.apply(null, ys) - top };
    }

    function decodeText(text) {
        return text.replace(/%0A/g, "\n").replace(/%0D/g, "\r");
    }

    function setLook(polygon, d, over) {
        var fill = over ? d.fillColorOver : d.fillColor;
        var stroke = over ? d.strokeColorOver : d.strokeColor;
        polygon.setAttribute("fill", d.fill === false || !fill ? "none" : "#" + fill);
        polygon.setAttribute("fill-opacity", (over ? d.fillOpacityOver : d.fillOpacity) || 0);
        polygon.setAttribute("stroke", d.stroke === false || !stroke ? "none" : "#" + stroke);
        polygon.setAttribute("stroke-width", (over ? d.strokeWidthOver : d.strokeWidth) || 0);
        polygon.setAttribute("stroke-opacity",
                             (over ? d.strokeOpacityOver : d.strokeOpacity) || 0);
    }

    function addSprite(layer, src, area, d) {
        if (!src || !d.spriteData)
            return;
        var cell = numbers(d.spriteData), box = bounds(numbers(area.getAttribute("coords")));
        var sprite = document.createElement("div");
        sprite.className = "quillsight-sprite";
        sprite.style.left = box.x + "px";
        sprite.style.top = box.y + "px";
        sprite.style.width = cell[2] + "px";
        sprite.style.height = cell[3] + "px";
        sprite.style.backgroundImage = "url(\"" + src.replace(/["\\]/g, "\\$&") + "\")";
        sprite.style.backgroundPosition = (-cell[0]) + "px " + (-cell[1]) + "px";
        layer.appendChild(sprite);
    }

    function addPolygon(svg, area, d) {
        var polygon = document.createElementNS(svgNs, "polygon");
        polygon.setAttribute("points", area.getAttribute("coords"));
        setLook(polygon, d, false);
        polygon.addEventListener("mouseenter", function () { setLook(polygon, d, true); });
        polygon.addEventListener("mouseleave", function () { setLook(polygon, d, false); });
        var link = area.getAttribute("href");
        if (link) {
            polygon.setAttribute("class", "linked");
            polygon.addEventListener("click", function () { window.open(link, "_blank", "noopener"); });
        }
        svg.appendChild(polygon);
    }

    // One text block per area and language: the word meanings and translation texts.
    function textsByArea(root) {
        var texts = {};
        var blocks = root.querySelectorAll("div.glyphtran, div.glyphword");
        for (var i = 0; i < blocks.length; ++i) {
            var d = data(blocks[i]), lang = blocks[i].getAttribute("lang");
            if (!d.areeaid || !lang)
                continue;
            texts[d.areeaid] = texts[d.areeaid] || {};
            texts[d.areeaid][lang] = { text: decodeText(blocks[i].textContent), d: d };
        }
        return texts;
    }

    function showTexts(layer, areas, texts, lang) {
        var old = layer.querySelectorAll(".quillsight-text");
        for (var i = 0; i < old.length; ++i)
            layer.removeChild(old[i]);
        for (var j = 0; j < areas.length; ++j) {
            var id = "#" + areas[j].id, entry = texts[id] && texts[id][lang];
            if (!entry || areas[j].getAttribute("shape") !== "rect")
                continue;
            var box = numbers(areas[j].getAttribute("coords"));
            var label = document.createElement("div");
            label.className = "quillsight-text";
            label.textContent = entry.text;
            label.style.left = box[0] + "px";
            label.style.top = box[1] + "px";
            label.style.color = "#" + (entry.d.color || "000000");
            label.style.font = entry.d.font || "";
            layer.appendChild(label);
        }
    }

    function build(image) {
        var map = document.querySelector("map[name=\"" +
                                         (image.getAttribute("usemap") || "").slice(1) + "\"]");
        if (!map)
            return;
        var d = data(image), root = image.parentNode;
        var layer = document.createElement("div");
        layer.className = "quillsight-layer";
        layer.style.width = image.width + "px";
        layer.style.height = image.height + "px";
        var svg = document.createElementNS(svgNs, "svg");
        svg.setAttribute("width", image.width);
        svg.setAttribute("height", image.height);
        layer.appendChild(svg);
        root.insertBefore(layer, image.nextSibling);

        var areas = map.querySelectorAll("area");
        for (var i = 0; i < areas.length; ++i) {
            var ad = data(areas[i]);
            addSprite(layer, d.spriteSrc, areas[i], ad);
            if (areas[i].getAttribute("shape") === "poly")
                addPolygon(svg, areas[i], ad);
        }

        var texts = textsByArea(document);
        var selector = root.querySelector("select.glyphlang");
        var lang = selector ? selector.value : d.tr;
        showTexts(layer, areas, texts, lang);
        if (selector) {
            selector.addEventListener("change", function () {
                showTexts(layer, areas, texts, selector.value);
            });
        }
    }

    function start() {
        var images = document.querySelectorAll("img.quillsight");
        for (var i = 0; i < images.length; ++i) {
            if (images[i].complete)
                build(images[i]);
            else
                images[i].addEventListener("load", build.bind(null, images[i]));
        }
    }

    if (document.readyState === "loading")
        document.addEventListener("DOMContentLoaded", start);
    else
        start();
})();
