#pragma once

#include "completionfuture.h"

// Completion of one batch of device commands.
class CommandsBatchFuture : public CompletionFuture
{
    Q_OBJECT

public:
    explicit CommandsBatchFuture(QObject *parent = nullptr) : CompletionFuture(parent) { }
};
