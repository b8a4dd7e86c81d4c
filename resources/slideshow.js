// The slide show of "slideshow.htm": shows the picture of the selected entry of the list
// "slides" with its caption, and steps through the list with Previous and Next, wrapping at
// both ends. The caption is set as text, never as markup; nothing is fetched from elsewhere.
(function () {
  "use strict";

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
