// The interface ids of the toolkit's objects, answered by IBase::queryInterface. The
// numbers are what the objects ask each other for: they never change.
#pragma once

enum GuiInterfaceId {
  IID_WINDOW = 1,
  IID_TEXT_EDIT = 2,
  IID_CAPTION_SOURCE = 3,
  IID_CHECK_BOX = 4,
  IID_TABLE = 5,
  IID_FORM_PANE = 10,
  IID_CAPTIONED_PANE = 11,
  IID_LAYOUT_PANE = 13,
  IID_FORM = 21,
  IID_DIALOG_BUTTONS = 22,
  IID_TAB_PANE = 23,
  IID_FOCUS_TARGETS = 24,
  IID_EDIT_VIEW = 26,
  IID_CHECK_VIEW = 27,
  IID_VIEW_LABEL = 28,
  IID_SECTION_HEADER = 29,
};
