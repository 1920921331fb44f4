// JavaScript the program links in (emscripten's --js-library).
mergeInto(LibraryManager.library, {
  // SDL's browser audio calls these helpers of emscripten's own library, which the link leaves
  // out unless something asks for them; the runtime calls this once (runtime/web/src/browser.cpp).
  vesk_keep_audio_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  vesk_keep_audio_helpers: function () {},
});
