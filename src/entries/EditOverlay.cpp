/*
 * Cuts the next '~'-ended field off the front of a buffer.
 */
#include "entries/EditOverlay.h"

void SplitField(QByteArray& rest, QByteArray& field)
{
    const qsizetype p = rest.indexOf('~');
    if (p < 0) {
        field.clear();
        rest.clear();
        return;
    }
    field = rest.left(p);
    // The '~' goes too: "ab~c~" leaves "c~".
    rest.remove(0, p + 1);
}
