/*
 * Builds one set of hooks from three sources in a fixed order: ads, store prompts, then URL
 * requests.
 */
#include "app/app_overlays.hpp"

#include "app/ad_overlays.hpp"

namespace tvremote {

OverlayHooks app_overlay_hooks(AppRuntime& runtime) {
  return join_overlay_hooks({ad_overlay_hooks(runtime), overlay_list_hooks(runtime.store_prompts()),
                             overlay_list_hooks(runtime.engine().runtime_device().url_requests())});
}

}  // namespace tvremote
