// The column chooser of the lending grid.
#include "lending/frmAusleihSpaltenAnordnen.h"
#include "lending/frmAusleihung.h"

namespace lending {

void frmAusleihung::mnuTabelleAnordnen_Click() {
    {
        frmAusleihSpaltenAnordnen chooser(m_state, this);
        chooser.exec();
    }
    // However it was closed: the stored layout (or none, when switched off) is applied.
    mnuSpalteAutosize();
}

} // namespace lending
