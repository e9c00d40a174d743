#pragma once

#include <QString>

// The database scripts compiled into the program.

// Every table, each dropped and created, between SET FOREIGN_KEY_CHECKS=0 and =1. Delimiter ";".
QString SchemaScript();
// DROP PROCEDURE IF EXISTS and CREATE PROCEDURE of every stored procedure. Delimiter "$$".
QString ProcedureScript();
// Truncates the business tables and inserts the base rows. Delimiter ";".
QString EmptyScript();
// The sample mini-market's master data and opening stock. Delimiter ";".
QString SampleScript();
