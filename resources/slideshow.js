// The slide show of "slideshow.htm": shows the picture of the selected entry of the list
// "slides" with its caption, and steps through the list with Previous and Next, wrapping at
// both ends. An entry without a caption is listed by its picture's file name. Captions and
// names are set as text, never as markup; nothing is fetched from elsewhere.
(function () {
  "use strict";

  // The file name of an entry as it is shown: its value, or for a name that is not UTF-8 (given
  // percent-encoded in data-src) its bytes read as UTF-8, each stray byte as U+FFFD.
  function fileName(option) {
    var link = option.getAttribute("data-src");
    if (link === null) return option.value;
    var bytes = [];
    for (var i = 0; i < link.length; i++) {
      if (link.charAt(i) === "%" && i + 2 < link.length) {
        bytes.push(parseInt(link.substr(i + 1, 2), 16));
        i += 2;
      } else {
        bytes.push(link.charCodeAt(i) & 0xff);
      }
    }
    return new TextDecoder("utf-8").decode(new Uint8Array(bytes));
  }

  // Entries whose caption is empty would be blank lines of the list: they show the file name.
  // The label is what the list shows; the entry's text, the caption, stays as it was.
  function nameUncaptioned(list) {
    for (var i = 0; i < list.options.length; i++) {
      var option = list.options[i];
      if (option.text === "") option.label = fileName(option);
    }
  }

  function show(list, index) {
    var slide = document.getElementById("slide");
    var caption = document.getElementById("caption");
    if (list.options.length === 0) {
      slide.removeAttribute("src");
      caption.textContent = "";
      return;
    }
    var count = list.options.length;
    index = ((index % count) + count) % count;
    list.selectedIndex = index;
    var option = list.options[index];
    // The value is a file name beside the page: encoded, so that blanks, '#' and '?' stay
    // part of the name. A name that is not UTF-8 comes already encoded, byte for byte, in
    // data-src.
    var link = option.getAttribute("data-src");
    slide.src = link !== null ? link : encodeURIComponent(option.value);
    slide.alt = option.textContent;
    caption.textContent = option.textContent;
  }

  function start() {
    var list = document.getElementById("slides");
    if (!list) return;
    nameUncaptioned(list);
    list.addEventListener("change", function () { show(list, list.selectedIndex); });
    document.getElementById("previous").addEventListener("click", function () {
      show(list, list.selectedIndex - 1);
    });
    document.getElementById("next").addEventListener("click", function () {
      show(list, list.selectedIndex + 1);
    });
    show(list, 0);
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", start);
  } else {
    start();
  }
})();
