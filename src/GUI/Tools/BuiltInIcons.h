#pragma once

// The icons the program brings along: the glyphs of the players' buttons
// ("player\..."), of a playlist's control bar ("controlbar\...") and of the
// cartwall's toolbar ("cartwall\...") and of the browser's panes
// ("browser\..."), each named after the lower-case key
// of its button. Files in the program's "images" folder replace them
// (TSVGCache::LoadCustomImages).
//
// Drawn in colours that read on the light and the dark palette alike; the
// disabled form is the cache's grey one.

class TSVGCache;

// Adds every built-in icon to iCache (TSVGCache::Instance does it once).
void RegisterBuiltInIcons(TSVGCache& ioCache);
