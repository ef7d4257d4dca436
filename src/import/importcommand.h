#pragma once

class QWidget;

// The command "导入Excel": the operator chooses a file, maps its columns, the
// customers are imported in one batch and the outcome is reported. True when
// the import ran (the lists must then be refilled), false when it was
// cancelled or the file was refused with a message.
bool ImportCustomersFromFile(QWidget* parent);
