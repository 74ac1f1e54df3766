// The file's property window.
#include "client/windows/files/file_window.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "client/widgets/font_preview.h"
#include "client/widgets/image_preview.h"
#include "client/widgets/session_view_factories.h"
#include "client/windows/object_window_opener.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/types/file.h"
#include "model/types/textforms.h"

// Needs at least one object in the list, since the id is taken from the first. The id keeps its
// starting value of all ones when there is no working copy or form.
FileWindow::FileWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, false, true, true), fileId(0xFFFFFFFFu) {
  File* file = static_cast<File*>(getWorkingCopy());
  Form* form = getForm();
  if (!file || !form) return;
  ObjectArray* edited = getObjects();
  fileId = (uint32_t)edited->objects.front()->getId();
  form->addView(newTextView("Name", &file->name, 1, NO_LIMIT));
  form->addView(newNamedNumberInfoView("Type", &file->type, getArrayEnum(fileTypeChoices)));
  form->addView(newNumberInfoView("Size", &file->size, 10), "b");
  // The preview of the one file on the server.
  File* shown = edited->isMultiple() ? nullptr : dynamic_cast<File*>(mirror ? mirror->find(fileId) : nullptr);
  // No preview is made for several files, without a mirror, or when the mirror does not hold the
  // id as a File. The kind is read from the working copy, but the picture and font previews get
  // the mirror's object.
  if (shown && form->getLayout()) {
    switch (file->type) {
      case FILE_KIND_IMAGE:
        image = new ImagePreview(form->getLayout(), session ? session->fileOperator() : nullptr);
        image->setFile(shown);
        form->addViewWithWidget(newWidgetView("Preview", image.get()), image.get());
        break;
      case FILE_KIND_SOUND:
        // The sound view is given the address of the id, not the file. The id therefore has to be
        // a member, set before this point; a local variable would be gone when the constructor
        // returns.
        sound = newSoundView(session, "Preview", &fileId);
        form->addView(sound);
        break;
      case FILE_KIND_FONT:
        font = newFontPreview(form->getLayout(), session);
        font->setFile(shown);
        form->addViewWithWidget(newWidgetView("Preview", font.get()), font.get());
        break;
      default: break;
    }
  }
  form->load();
}

// Closing comes first, while the previews still exist. Left to the base's destructor it would come
// too late, as the members of this class are destroyed before that runs.
FileWindow::~FileWindow() {
  close();
  sound = nullptr;
  image = nullptr;
  font = nullptr;
}

ObjectWindow* newFileWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new FileWindow(parent, session, mirror, objects);
}

void registerFileWindows() { setObjectWindowFactory("File", &newFileWindow); }
