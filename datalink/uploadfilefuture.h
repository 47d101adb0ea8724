#pragma once

#include "completionfuture.h"

// Completion of one file upload.
class UploadFileFuture : public CompletionFuture
{
    Q_OBJECT

public:
    explicit UploadFileFuture(QObject *parent = nullptr) : CompletionFuture(parent) { }
};
