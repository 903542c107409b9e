#pragma once
// The UI toolkit: layout (canvases, rects, panel groups, masks, rows), widgets (images, texts,
// buttons, scroll views), the event service and the renderer's draw list.
#include "engine/ui_draw.hpp"
#include "engine/ui_events.hpp"
#include "engine/ui_layout.hpp"
#include "engine/ui_widgets.hpp"
