// The property view of a picture file of the server (the image of a device type, the
// background of a map): the file chosen among the server's image files or "none", a
// preview of the chosen picture below, and an "Images" button that opens the window of
// the image files.
//
//   form->addView(newImageView(session, "Image", &type->imageID));
//
// The value is a File id, 0xFFFFFFFF for none. GUI thread only.
#pragma once
#include "client/widgets/composite_view.h"
#include "client/widgets/image_preview.h"
#include "gui/choiceviews.h"

class Session;

class ImageView : public CompositeView {
public:
  enum : int32_t { IMAGES_ITEM = 1 };
  static const uint32_t NONE = 0xFFFFFFFFu;

  ImageView(Session* session, const string& name, uint32_t* value);
  ~ImageView() override;
  // 26: the choice's interface.
  void* queryInterface(int id) override { return choice->queryInterface(id); }

  // Null for an empty name, else name + ":".
  IBase* createLabel(IBase* parent) override;
  // The choice and the button in a row above the preview.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override { choice->load(); }
  void save() override { choice->save(); }
  void refresh() override { choice->refresh(); }

  // The preview follows the chosen file.
  virtual void onChoice();
  // Brings the window of the image files to the front, or opens it.
  virtual void onImages();

  ChoiceView* getChoice() const { return choice; }
  ImagePreview* getPreview() const { return preview.get(); }
  // The File objects shown (the image files and "none").
  IEnum* getChoices() const { return choices.get(); }

private:
  void onChoiceEvent(IEvent* event) { onChoice(); }
  void onImagesItem(IEvent* event) { onImages(); }

  Ptr<Session> session;
  Ptr<IEnum> files;
  Ptr<IEnum> choices;
  ChoiceView* choice;
  Ptr<ImagePreview> preview;
  Ptr<IBase> choiceSubscription;
};
