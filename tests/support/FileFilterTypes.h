#pragma once
// Choosing picture types in the file filter dialog as its user does, whatever types the format
// table offers there.
#include <QCheckBox>
#include <algorithm>
#include <initializer_list>

#include "browsers/frmFileFilter.h"
#include "platform/PictureFormats.h"

namespace testsupport {

// Clicks the type boxes so that exactly those of `ticked` are ticked; the boxes must be enabled.
inline void TickOnly(frmFileFilter& filter, std::initializer_list<codec::Format> ticked) {
    for (const pictureformats::PictureFormat* format : pictureformats::FilterBoxList()) {
        QCheckBox* box = filter.TypeBox(format->kind);
        const bool want = std::find(ticked.begin(), ticked.end(), format->kind) != ticked.end();
        if (box->isChecked() != want) box->click();
    }
}

}  // namespace testsupport
