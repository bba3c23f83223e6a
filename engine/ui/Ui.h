#pragma once
// Everything of the interface in one include.
//
// How it fits together, per device:
//   GetInput(app)  the Input service: keys, typed text, mouse, touches, named axes and buttons.
//   GetUi(app)     the UiService: screen size, canvases, the EventSystem, the DebugGui panels and
//                  BuildDrawList() for the desktop client.
// An interface tree is a Canvas on a root object with RectNodes below it; graphics (Image, Text)
// are what is drawn and hit, widgets (Button, Toggle, Slider, InputField, ScrollView, Window and
// the on-screen controls) handle the events. Pointer happenings fed to the Input reach the widgets
// at the start of the next frame, or at once through a UiDriver.
//
// Coordinates: screen pixels from the bottom-left, y up; canvas units are pixels / ScaleFactor();
// the debug panels alone use pixels from the top-left, y down.
#include "engine/input/Input.h"
#include "engine/input/OnScreenControls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DebugGui.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiService.h"
#include "engine/ui/Window.h"
