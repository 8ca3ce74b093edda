#pragma once

namespace tvremote {

// What the user does to something drawn over the screen (an ad, a store prompt), and how it
// went: the owners of overlays answer with these, and the web API passes them on as they are.
enum class OverlayAction { Close, Click };
// UnknownOverlay: no overlay has that id; NotClosable: it has no close (a banner); Covered:
// another overlay lies over it, so nothing was done.
enum class OverlayOutcome { Done, UnknownOverlay, NotClosable, Covered };

}  // namespace tvremote
