#pragma once

#include "cli/Command.h"

// The commands, one file each: a command's options, added to its parser, and its run over
// the parsed command line. The table in NumiraCli.cpp names them with their help.
namespace NumiraCli::Commands {

int list(Context& c);

void showOptions(QCommandLineParser& p);
int show(Context& c);

void findOptions(QCommandLineParser& p);
int find(Context& c);

int check(Context& c);

void exportOptions(QCommandLineParser& p);
int exportList(Context& c);

void importOptions(QCommandLineParser& p);
int import(Context& c);

void addOptions(QCommandLineParser& p);
int add(Context& c);

int backups(Context& c);

int restore(Context& c);

void lockOptions(QCommandLineParser& p);
int lock(Context& c);

void unlockOptions(QCommandLineParser& p);
int unlock(Context& c);

} // namespace NumiraCli::Commands
