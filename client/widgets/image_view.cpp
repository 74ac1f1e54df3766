/*
 * Pairs a choice of one image file with an icon button in the same row and a picture preview
 * below. The choice alone loads and saves the bound value. Its events reach onChoice, which looks
 * up the current id among the session's File objects and hands the result to the preview.
 */
#include "client/widgets/image_view.h"
#include "base/member_listener.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "client/widgets/view_openers.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/types/file.h"

ImageView::ImageView(Session* s, const string& n, uint32_t* value) : CompositeView(n, nullptr), session(s) {
  AMirror* mirror = session ? session->mirrorOf<File>() : nullptr;
  // Without a session an empty enumeration stands in, so onChoice can search files without a null
  // check.
  files = mirror ? static_cast<IEnum*>(mirror) : emptyEnum();
  choices = withExtraEntry(filesOfKind(session, FILE_KIND_IMAGE), NONE, "none");
  choice = newChoiceView(string(), value, choices, true);
  inner = choice;
}

ImageView::~ImageView() {}

IBase* ImageView::createLabel(IBase* parent) { return name.empty() ? nullptr : CompositeView::createLabel(parent); }

IBase* ImageView::createWidget(IBase* parent, IBase* caption) {
  if (!buttons.create(parent, true)) return buttons.pane.get();
  Ptr<IBase> label(captionFor(caption));
  Ptr<IBase> widget(choice->createWidget(buttons.row, label));
  choiceSubscription = subscribe(choice->getDependee(), makeMemberListener(this, &ImageView::onChoiceEvent));
  buttons.createBar(true);
  buttons.addIcon(IMAGES_ITEM, "Images", 2014, makeMemberListener(this, &ImageView::onImagesItem));
  preview = new ImagePreview(buttons.pane, session ? session->fileOperator() : nullptr);
  buttons.pane->setCenter(preview);
  // Fills the new preview at once instead of waiting for the first choice event.
  onChoice();
  return buttons.pane.get();
}

void ImageView::onChoice() {
  // Until createWidget has run there is no preview, and a choice changes nothing here.
  if (preview) preview->setFile(static_cast<File*>(files->find(choice->currentId())));
}

void ImageView::onImages() { openFilesWindow(session, FILES_WINDOW_IMAGES, "ImageView: "); }
