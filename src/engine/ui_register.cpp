// Content names and fields of the UI components.
#include "engine/ui_widgets.hpp"

namespace eng {

// Ties the names used in content to members of the UI components, one block per component. The
// strings stand apart from the C++ identifiers, so renaming a member must leave its string alone
// or existing content stops matching. Only authored inputs are listed for the layout types;
// results such as a rect's size come from the layout walk.
PAPER_REGISTER(Canvas) {
  t.field("renderMode", &Canvas::renderMode)
      .field("sortingOrder", &Canvas::sortingOrder)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("paperGrain", &Canvas::paperGrain)
      .field("worldCamera", &Canvas::worldCamera);
}

PAPER_REGISTER(UIRect) {
  t.field("anchorMin", &UIRect::anchorMin)
      .field("anchorMax", &UIRect::anchorMax)
      .field("pivot", &UIRect::pivot)
      .field("anchoredPosition", &UIRect::anchoredPosition)
      .field("sizeDelta", &UIRect::sizeDelta);
}

PAPER_REGISTER(CanvasGroup) {
  t.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// Has no fields because the clip is the node's own laid-out rect, intersected with any outer
// mask's.
PAPER_REGISTER(RectMask) {}

// With fitWidth, paddings of 10 and 10, spacing 5 and three children 40 wide give 10 + 10 + 120 +
// 2 * 5 = 150.
PAPER_REGISTER(HorizontalLayout) {
  t.field("paddingLeft", &HorizontalLayout::paddingLeft)
      .field("paddingRight", &HorizontalLayout::paddingRight)
      .field("spacing", &HorizontalLayout::spacing)
      .field("fitWidth", &HorizontalLayout::fitWidth);
}

// A rect 400 wide in a parent 300 wide gets scale 0.75 when maxScale is 1 and its height fits.
PAPER_REGISTER(ScaleToFit) { t.field("maxScale", &ScaleToFit::maxScale); }

PAPER_REGISTER(Image) {
  t.field("color", &Image::color)
      .field("raycastTarget", &Image::raycastTarget)
      .field("sprite", &Image::sprite)
      .field("frame", &Image::frame);
}

PAPER_REGISTER(Text) {
  t.field("color", &Text::color)
      .field("raycastTarget", &Text::raycastTarget)
      .field("text", &Text::text)
      .field("font", &Text::font)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("alignByGeometry", &Text::alignByGeometry)
      .field("minFontSize", &Text::minFontSize)
      .field("backdrop", &Text::backdrop)
      .field("backdropPadding", &Text::backdropPadding);
}

// Layout takes a node's first enabled Button only.
PAPER_REGISTER(Button) {
  t.field("interactable", &Button::interactable)
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .field("targetGraphic", &Button::targetGraphic)
      .field("onClick", &Button::onClick)
      .method("Click", &Button::invokeClick);
}

// The method's content name is capitalised, unlike the C++ one.
PAPER_REGISTER(ScrollRect) {
  t.field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("inertia", &ScrollRect::inertia)
      .field("decelerationRate", &ScrollRect::decelerationRate)
      .method("SetHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition);
}

}  // namespace eng
