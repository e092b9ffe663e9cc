/*
 * Walks two names in step, letter case folded, until a byte differs or one ends.
 */
#include "entries/NameOrder.h"

namespace NameOrder {

int compare(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(static_cast<unsigned char>(fold(a[i]))) -
                      int(static_cast<unsigned char>(fold(b[i])));
        if (d != 0)
            return d;
    }
    // "ab" against "ABC" gives -1.
    return int(a.size() - b.size());
}

} // namespace NameOrder
