-- Stored procedures of the shop database. Run with the statement delimiter "$$".
--
-- The stock procedures turn one document into stock card rows, one per line (two for a
-- transfer line). Shared rules:
--  * Quantities go onto the card in the goods' base unit. A line in another unit is
--    converted with the goods' barang_satuan row for that unit (factor jumlahkonv x
--    jumlahasli). A line whose unit has no usable conversion row (none, or a factor of 0)
--    is posted as it stands, as if its unit were the base unit: the movement stays on the
--    card and the rest of the document is still posted.
--  * Lookups inside the line loop use aggregates or scalar subqueries, never SELECT ... INTO
--    on a row that may be missing: a "no data" condition there would fire the cursor's
--    NOT FOUND handler and silently end the loop after that line.
--  * A price the document lacks is posted as 0, so no card row carries a NULL price or
--    value figure.
--  * Cursors are materialised when opened, so stock balances read by the cursor are the
--    balances before the document.
--
-- Workstations posting the same goods at the same moment:
--  * Each procedure first locks the barang row of every goods its document moves, one at a
--    time in key order. Nobody else can then write a card row of those goods (its foreign key
--    needs the barang row) until this transaction ends, so the running numbers and balances
--    read afterwards stay true; and two documents holding the same goods in another line order
--    wait for each other instead of deadlocking. A caller that inserts the document's lines
--    before calling must lock those goods the same way first: the lines' foreign keys take
--    shared locks on barang, and two transactions holding one each cannot both raise it to
--    the exclusive lock.
--  * The running number and the stock on hand are locking reads. A plain read in a transaction
--    that has read anything before (REPEATABLE READ) sees its old snapshot, without the rows
--    another workstation committed while this one waited for the lock; a locking read sees
--    them, and waits for a card row that another transaction is deleting (un-posting).
--    sp_kartu_stok_jual reads them inside its INSERT ... SELECT: a locking read under
--    REPEATABLE READ, the latest committed rows under READ COMMITTED (the program's own
--    connections); every writer and remover of card rows holds the goods' barang lock first,
--    so no uncommitted change of those goods can exist while it runs.
--
-- Index use (kartu_stok holds millions of rows):
--  * running number: MAX(nourut) over the primary key (kodebarang, idgudang, nourut),
--    answered from the index alone;
--  * stock on hand: range over the covering index stok_tanggal (kodebarang, idgudang, ...);
--  * goods locks: barang by primary key;
--  * document lines: primary keys of the line tables, whose first column is the document
--    number; headers, barang, barang_satuan, barang_harga and barang_stok by primary key.

-- barang_saldo follows every change of the card: a row's pair loses what it added and the
-- (possibly new) pair gains what it adds now, in one statement.
DROP TRIGGER IF EXISTS `kartu_stok_saldo_ins`$$
CREATE TRIGGER `kartu_stok_saldo_ins` AFTER INSERT ON `kartu_stok` FOR EACH ROW
INSERT INTO barang_saldo (kodebarang, idgudang, stok)
VALUES (NEW.kodebarang, NEW.idgudang, COALESCE(NEW.stok_in, 0) - COALESCE(NEW.stok_out, 0))
ON DUPLICATE KEY UPDATE stok = stok + VALUES(stok)$$

DROP TRIGGER IF EXISTS `kartu_stok_saldo_upd`$$
CREATE TRIGGER `kartu_stok_saldo_upd` AFTER UPDATE ON `kartu_stok` FOR EACH ROW
BEGIN
    -- Renaming a document's rows (the till's number drawn last) moves no stock.
    IF NOT (OLD.kodebarang <=> NEW.kodebarang AND OLD.idgudang <=> NEW.idgudang
            AND OLD.stok_in <=> NEW.stok_in AND OLD.stok_out <=> NEW.stok_out) THEN
        INSERT INTO barang_saldo (kodebarang, idgudang, stok)
        VALUES (OLD.kodebarang, OLD.idgudang, COALESCE(OLD.stok_out, 0) - COALESCE(OLD.stok_in, 0)),
               (NEW.kodebarang, NEW.idgudang, COALESCE(NEW.stok_in, 0) - COALESCE(NEW.stok_out, 0))
        ON DUPLICATE KEY UPDATE stok = stok + VALUES(stok);
    END IF;
END$$

DROP TRIGGER IF EXISTS `kartu_stok_saldo_del`$$
CREATE TRIGGER `kartu_stok_saldo_del` AFTER DELETE ON `kartu_stok` FOR EACH ROW
INSERT INTO barang_saldo (kodebarang, idgudang, stok)
VALUES (OLD.kodebarang, OLD.idgudang, COALESCE(OLD.stok_out, 0) - COALESCE(OLD.stok_in, 0))
ON DUPLICATE KEY UPDATE stok = stok + VALUES(stok)$$

DROP PROCEDURE IF EXISTS `sp_kartu_stok_beli`$$

CREATE PROCEDURE `sp_kartu_stok_beli`(IN `nofaktur_in` VARCHAR(20))
    NOT DETERMINISTIC
    CONTAINS SQL
    SQL SECURITY DEFINER
    COMMENT ''
BEGIN
    DECLARE v_selesai INT DEFAULT 0;
    DECLARE v_kodebarang VARCHAR(20);
    DECLARE v_idgudang INT;
    DECLARE v_nomor VARCHAR(20);
    DECLARE v_tanggal DATETIME;
    DECLARE v_qty DECIMAL(19,4);
    DECLARE v_iduser INT;
    DECLARE v_harga DECIMAL(19,4);
    DECLARE v_hargajual DECIMAL(19,4);
    DECLARE v_stok DECIMAL(19,4);
    DECLARE v_idsatuan INT;
    DECLARE v_faktor DECIMAL(38,8);
    DECLARE v_nourut INT;
    DECLARE c_barang CURSOR FOR
        SELECT DISTINCT kodebarang FROM belidetail WHERE nofaktur = nofaktur_in ORDER BY kodebarang;
    DECLARE c_baris CURSOR FOR
        SELECT bd.kodebarang, b.idgudang, b.nofaktur, b.tanggal, bd.qty, b.iduser,
               COALESCE(bd.hargabeli, 0) - COALESCE(bd.disknominal, 0) - COALESCE(bd.disknilai, 0)
                   - COALESCE(bd.diskabcnominal, 0),
               bd.hargajual,
               (SELECT COALESCE(SUM(k.stok_in - k.stok_out), 0) FROM kartu_stok k
                 WHERE k.kodebarang = bd.kodebarang AND k.idgudang = b.idgudang LOCK IN SHARE MODE),
               bd.idsatuan
          FROM belidetail bd
          LEFT JOIN beli b ON b.nofaktur = bd.nofaktur
         WHERE bd.nofaktur = nofaktur_in;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_selesai = 1;

    OPEN c_barang;
    kunci: LOOP
        FETCH c_barang INTO v_kodebarang;
        IF v_selesai = 1 THEN
            LEAVE kunci;
        END IF;
        DO (SELECT COUNT(*) FROM barang WHERE kodebarang = v_kodebarang FOR UPDATE);
    END LOOP;
    CLOSE c_barang;
    SET v_selesai = 0;

    OPEN c_baris;
    baris: LOOP
        FETCH c_baris INTO v_kodebarang, v_idgudang, v_nomor, v_tanggal, v_qty, v_iduser, v_harga,
            v_hargajual, v_stok, v_idsatuan;
        IF v_selesai = 1 THEN
            LEAVE baris;
        END IF;

        SET v_faktor = COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                   FROM barang g
                                   JOIN barang_satuan s ON s.kodebarang = g.kodebarang AND s.idsatuan_konv = v_idsatuan
                                  WHERE g.kodebarang = v_kodebarang AND NOT (g.idsatuan <=> v_idsatuan)), 1);
        SET v_qty = v_qty * v_faktor;
        SET v_harga = v_harga / v_faktor;

        SET v_nourut = (SELECT COALESCE(MAX(nourut), 0) + 1 FROM kartu_stok
                         WHERE kodebarang = v_kodebarang AND idgudang = v_idgudang LOCK IN SHARE MODE);
        INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
        VALUES (v_kodebarang, v_idgudang, v_nourut, v_nomor, v_tanggal, v_qty, v_harga,
                0, 0, 2, (v_stok + v_qty) * v_harga, v_iduser);

        INSERT IGNORE INTO barang_stok (kodebarang, idgudang) VALUES (v_kodebarang, v_idgudang);
        -- A goods without a general price gets one from this purchase; the selling price
        -- entered with the purchase is in the unit of that price row and is not converted.
        INSERT IGNORE INTO barang_harga (kodebarang, idharga, hargajual, idsatuan)
        VALUES (v_kodebarang, 1, v_hargajual, v_idsatuan);
        -- The prices are the latest purchase's: an older purchase posted again (corrected,
        -- re-posted) must not overwrite what a newer one set.
        IF NOT EXISTS (SELECT 1 FROM belidetail d2 JOIN beli b2 ON b2.nofaktur = d2.nofaktur
                        WHERE d2.kodebarang = v_kodebarang AND b2.posting = 1 AND d2.nofaktur <> v_nomor
                          AND (b2.tanggal > v_tanggal OR (b2.tanggal = v_tanggal AND b2.nofaktur > v_nomor))) THEN
            UPDATE barang SET hargapokok = v_harga WHERE kodebarang = v_kodebarang;
            UPDATE barang_harga SET hargajual = v_hargajual WHERE kodebarang = v_kodebarang AND idharga = 1;
        END IF;
    END LOOP;
    CLOSE c_baris;
END$$

DROP PROCEDURE IF EXISTS `sp_kartu_stok_jual`$$

CREATE PROCEDURE `sp_kartu_stok_jual`(IN `nonota_in` VARCHAR(20))
    NOT DETERMINISTIC
    CONTAINS SQL
    SQL SECURITY DEFINER
    COMMENT ''
BEGIN
    -- The till posts many sales a second while holding its goods locks: one statement per step
    -- instead of a loop of statements per line keeps those locks short. Same rows as the other
    -- procedures: lines of one goods get consecutive running numbers in line order, and every
    -- line's balance is the stock before the document.
    DECLARE v_selesai INT DEFAULT 0;
    DECLARE v_kodebarang VARCHAR(20);
    DECLARE c_barang CURSOR FOR
        SELECT DISTINCT kodebarang FROM jualdetail WHERE nonota = nonota_in ORDER BY kodebarang;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_selesai = 1;

    -- The sale's goods one by one by key, in key order. One statement over barang would lock
    -- every row its plan passes: on a shop of a few thousand goods the optimizer scans the
    -- table, and each till then holds all goods and deadlocks with every other.
    OPEN c_barang;
    kunci: LOOP
        FETCH c_barang INTO v_kodebarang;
        IF v_selesai = 1 THEN
            LEAVE kunci;
        END IF;
        DO (SELECT COUNT(*) FROM barang WHERE kodebarang = v_kodebarang FOR UPDATE);
    END LOOP;
    CLOSE c_barang;

    -- The balances before the sale, copied aside: the insert below changes barang_saldo through
    -- the card's trigger, so it cannot read that table itself. Read from the sale's goods to
    -- their rows, for an insert from a select locks every row it reads.
    CREATE TEMPORARY TABLE IF NOT EXISTS tmp_saldo_jual (
        kodebarang VARCHAR(20) NOT NULL PRIMARY KEY,
        stok DECIMAL(19,4) NOT NULL
    ) ENGINE=MEMORY;
    DELETE FROM tmp_saldo_jual;
    INSERT INTO tmp_saldo_jual (kodebarang, stok)
    SELECT sd.kodebarang, sd.stok
      FROM (SELECT DISTINCT jd.kodebarang, j.idgudang FROM jualdetail jd JOIN jual j ON j.nonota = jd.nonota
             WHERE jd.nonota = nonota_in) l
      STRAIGHT_JOIN barang_saldo sd ON sd.kodebarang = l.kodebarang AND sd.idgudang = l.idgudang;

    INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                            stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
    SELECT c.kodebarang, c.idgudang,
           COALESCE((SELECT MAX(k.nourut) FROM kartu_stok k
                      WHERE k.kodebarang = c.kodebarang AND k.idgudang = c.idgudang), 0)
               + ROW_NUMBER() OVER (PARTITION BY c.kodebarang ORDER BY c.nourut),
           c.nonota, c.tanggal, 0, 0, c.qty_dasar, c.harga_dasar, 1,
           (COALESCE((SELECT t.stok FROM tmp_saldo_jual t WHERE t.kodebarang = c.kodebarang), 0)
               - c.qty_dasar) * c.harga_dasar,
           c.iduser
      -- Rounded where a DECIMAL(19,4) variable would hold them, so each figure is what the
      -- other procedures store.
      FROM (SELECT b.*, CAST(b.qty * b.faktor AS DECIMAL(19,4)) AS qty_dasar,
                   CAST(b.harga / b.faktor AS DECIMAL(19,4)) AS harga_dasar
              FROM (SELECT jd.kodebarang, jd.nourut, j.idgudang, j.nonota, j.tanggal, jd.qty, j.iduser,
                           -- Net price: the line price less its percentage and amount discounts,
                           -- less the header's percentage and the header's amount discount as a
                           -- share of the subtotal. A sale with a subtotal of 0 (only free lines)
                           -- has no share to spread.
                           CAST((COALESCE(jd.hargajual, 0)
                                 - COALESCE(jd.diskpersen, 0) / 100 * COALESCE(jd.hargajual, 0)
                                 - COALESCE(jd.disknilai, 0))
                                * (1 - (COALESCE(j.diskpersen, 0) / 100
                                        + IF(COALESCE(j.subtotal, 0) = 0, 0,
                                             COALESCE(j.disknilai, 0) / j.subtotal))) AS DECIMAL(19,4)) AS harga,
                           CAST(COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                            FROM barang g
                                            JOIN barang_satuan s
                                              ON s.kodebarang = g.kodebarang AND s.idsatuan_konv = jd.idsatuan
                                           WHERE g.kodebarang = jd.kodebarang
                                             AND NOT (g.idsatuan <=> jd.idsatuan)), 1) AS DECIMAL(38,8)) AS faktor
                      FROM jualdetail jd
                      JOIN jual j ON j.nonota = jd.nonota
                     WHERE jd.nonota = nonota_in) b) c
     ORDER BY c.kodebarang, c.nourut;

    INSERT IGNORE INTO barang_stok (kodebarang, idgudang)
    SELECT DISTINCT jd.kodebarang, j.idgudang
      FROM jualdetail jd JOIN jual j ON j.nonota = jd.nonota
     WHERE jd.nonota = nonota_in;
END$$

DROP PROCEDURE IF EXISTS `sp_kartu_stok_mutasi`$$

CREATE PROCEDURE `sp_kartu_stok_mutasi`(IN `nomutasistok_in` VARCHAR(20))
    NOT DETERMINISTIC
    CONTAINS SQL
    SQL SECURITY DEFINER
    COMMENT ''
BEGIN
    DECLARE v_selesai INT DEFAULT 0;
    DECLARE v_nomor VARCHAR(20);
    DECLARE v_kodebarang VARCHAR(20);
    DECLARE v_qty DECIMAL(19,4);
    DECLARE v_tanggal DATETIME;
    DECLARE v_iduser INT;
    DECLARE v_asal INT;
    DECLARE v_tujuan INT;
    DECLARE v_harga DECIMAL(19,4);
    DECLARE v_idsatuan INT;
    DECLARE v_faktor DECIMAL(38,8);
    DECLARE v_nourut INT;
    DECLARE c_barang CURSOR FOR
        SELECT DISTINCT kodebarang FROM mutasistok_detail WHERE nomutasistok = nomutasistok_in
         ORDER BY kodebarang;
    -- Priced at the goods' cost price now; a goods never bought has none and moves at 0.
    DECLARE c_baris CURSOR FOR
        SELECT m.nomutasistok, d.kodebarang, d.qty, m.tanggal, m.iduser, m.idgudang_asal, m.idgudang_tujuan,
               COALESCE(b.hargapokok, 0), d.idsatuan
          FROM mutasistok_detail d
          LEFT JOIN mutasistok m ON m.nomutasistok = d.nomutasistok
          LEFT JOIN barang b ON b.kodebarang = d.kodebarang
         WHERE d.nomutasistok = nomutasistok_in;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_selesai = 1;

    OPEN c_barang;
    kunci: LOOP
        FETCH c_barang INTO v_kodebarang;
        IF v_selesai = 1 THEN
            LEAVE kunci;
        END IF;
        DO (SELECT COUNT(*) FROM barang WHERE kodebarang = v_kodebarang FOR UPDATE);
    END LOOP;
    CLOSE c_barang;
    SET v_selesai = 0;

    OPEN c_baris;
    baris: LOOP
        FETCH c_baris INTO v_nomor, v_kodebarang, v_qty, v_tanggal, v_iduser, v_asal, v_tujuan, v_harga,
            v_idsatuan;
        IF v_selesai = 1 THEN
            LEAVE baris;
        END IF;

        -- The cost price is per base unit already: only the quantity is converted.
        SET v_faktor = COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                   FROM barang g
                                   JOIN barang_satuan s ON s.kodebarang = g.kodebarang AND s.idsatuan_konv = v_idsatuan
                                  WHERE g.kodebarang = v_kodebarang AND NOT (g.idsatuan <=> v_idsatuan)), 1);
        SET v_qty = v_qty * v_faktor;

        SET v_nourut = (SELECT COALESCE(MAX(nourut), 0) + 1 FROM kartu_stok
                         WHERE kodebarang = v_kodebarang AND idgudang = v_asal LOCK IN SHARE MODE);
        INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
        VALUES (v_kodebarang, v_asal, v_nourut, v_nomor, v_tanggal, 0, 0,
                v_qty, v_harga, 3, -v_qty * v_harga, v_iduser);

        SET v_nourut = (SELECT COALESCE(MAX(nourut), 0) + 1 FROM kartu_stok
                         WHERE kodebarang = v_kodebarang AND idgudang = v_tujuan LOCK IN SHARE MODE);
        INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
        VALUES (v_kodebarang, v_tujuan, v_nourut, v_nomor, v_tanggal, v_qty, v_harga,
                0, 0, 3, v_qty * v_harga, v_iduser);
        -- The destination now keeps the goods: it is listed there and offered by its picks.
        INSERT IGNORE INTO barang_stok (kodebarang, idgudang) VALUES (v_kodebarang, v_tujuan);
    END LOOP;
    CLOSE c_baris;
END$$

DROP PROCEDURE IF EXISTS `sp_kartu_stok_penukaran_pelanggan`$$

CREATE PROCEDURE `sp_kartu_stok_penukaran_pelanggan`(IN `nopenukaranpelanggan_in` VARCHAR(20),
                                                     IN `jenis_in` VARCHAR(20))
BEGIN
    DECLARE v_selesai INT DEFAULT 0;
    DECLARE v_nomor VARCHAR(20);
    DECLARE v_kodebarang VARCHAR(20);
    DECLARE v_qty DECIMAL(19,4);
    DECLARE v_tanggal DATETIME;
    DECLARE v_iduser INT;
    DECLARE v_idgudang INT;
    DECLARE v_harga DECIMAL(19,4);
    DECLARE v_idsatuan INT;
    DECLARE v_bagian VARCHAR(20);
    DECLARE v_faktor DECIMAL(38,8);
    DECLARE v_nourut INT;
    DECLARE c_barang CURSOR FOR
        SELECT kodebarang FROM penukaran_pelanggan_bs WHERE nopenukaranpelanggan = nopenukaranpelanggan_in
        UNION
        SELECT kodebarang FROM penukaran_pelanggan_standart WHERE nopenukaranpelanggan = nopenukaranpelanggan_in
        ORDER BY kodebarang;
    -- Goods given back by the customer come in to the BS warehouse; the replacement goods go
    -- out of the standard warehouse. Give-back lines first.
    DECLARE c_baris CURSOR FOR
        SELECT h.nopenukaranpelanggan, d.kodebarang, d.qty, h.tglpengembalian, h.iduser, h.idgudangbs,
               COALESCE(d.harga, 0), d.idsatuan, 'pengembalian'
          FROM penukaran_pelanggan_bs d
          LEFT JOIN penukaran_pelanggan h ON h.nopenukaranpelanggan = d.nopenukaranpelanggan
         WHERE d.nopenukaranpelanggan = nopenukaranpelanggan_in
        UNION ALL
        SELECT h.nopenukaranpelanggan, d.kodebarang, d.qty, h.tglpenukaran, h.iduser, h.idgudangstandart,
               COALESCE(d.harga, 0), d.idsatuan, 'penukaran'
          FROM penukaran_pelanggan_standart d
          LEFT JOIN penukaran_pelanggan h ON h.nopenukaranpelanggan = d.nopenukaranpelanggan
         WHERE d.nopenukaranpelanggan = nopenukaranpelanggan_in;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_selesai = 1;

    OPEN c_barang;
    kunci: LOOP
        FETCH c_barang INTO v_kodebarang;
        IF v_selesai = 1 THEN
            LEAVE kunci;
        END IF;
        DO (SELECT COUNT(*) FROM barang WHERE kodebarang = v_kodebarang FOR UPDATE);
    END LOOP;
    CLOSE c_barang;
    SET v_selesai = 0;

    OPEN c_baris;
    baris: LOOP
        FETCH c_baris INTO v_nomor, v_kodebarang, v_qty, v_tanggal, v_iduser, v_idgudang, v_harga,
            v_idsatuan, v_bagian;
        IF v_selesai = 1 THEN
            LEAVE baris;
        END IF;

        -- Quantity and price per base unit, as on every other card row.
        SET v_faktor = COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                   FROM barang g
                                   JOIN barang_satuan s ON s.kodebarang = g.kodebarang AND s.idsatuan_konv = v_idsatuan
                                  WHERE g.kodebarang = v_kodebarang AND NOT (g.idsatuan <=> v_idsatuan)), 1);
        SET v_qty = v_qty * v_faktor;
        SET v_harga = v_harga / v_faktor;

        SET v_nourut = (SELECT COALESCE(MAX(nourut), 0) + 1 FROM kartu_stok
                         WHERE kodebarang = v_kodebarang AND idgudang = v_idgudang LOCK IN SHARE MODE);
        IF v_bagian = 'pengembalian' AND jenis_in IN ('semua', 'pengembalian') THEN
            INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                    stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
            VALUES (v_kodebarang, v_idgudang, v_nourut, v_nomor, v_tanggal, v_qty, v_harga,
                    0, 0, 9, v_qty * v_harga, v_iduser);
        ELSEIF v_bagian = 'penukaran' AND jenis_in IN ('semua', 'penukaran') THEN
            INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                    stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
            VALUES (v_kodebarang, v_idgudang, v_nourut, v_nomor, v_tanggal, 0, 0,
                    v_qty, v_harga, 10, -v_qty * v_harga, v_iduser);
        END IF;

        INSERT IGNORE INTO barang_stok (kodebarang, idgudang) VALUES (v_kodebarang, v_idgudang);
    END LOOP;
    CLOSE c_baris;
END$$

DROP PROCEDURE IF EXISTS `sp_kartu_stok_penukaran_supplier`$$

CREATE PROCEDURE `sp_kartu_stok_penukaran_supplier`(IN `nopenukaransupplier_in` VARCHAR(20),
                                                    IN `jenis_in` VARCHAR(20))
BEGIN
    DECLARE v_selesai INT DEFAULT 0;
    DECLARE v_nomor VARCHAR(20);
    DECLARE v_kodebarang VARCHAR(20);
    DECLARE v_qty DECIMAL(19,4);
    DECLARE v_tanggal DATETIME;
    DECLARE v_iduser INT;
    DECLARE v_idgudang INT;
    DECLARE v_harga DECIMAL(19,4);
    DECLARE v_idsatuan INT;
    DECLARE v_bagian VARCHAR(20);
    DECLARE v_faktor DECIMAL(38,8);
    DECLARE v_nourut INT;
    DECLARE c_barang CURSOR FOR
        SELECT kodebarang FROM penukaran_supplier_bs WHERE nopenukaransupplier = nopenukaransupplier_in
        UNION
        SELECT kodebarang FROM penukaran_supplier_standart WHERE nopenukaransupplier = nopenukaransupplier_in
        ORDER BY kodebarang;
    -- Goods given back to the supplier go out of the BS warehouse; the replacement goods come
    -- in to the standard warehouse. Give-back lines first.
    DECLARE c_baris CURSOR FOR
        SELECT h.nopenukaransupplier, d.kodebarang, d.qty, h.tglpengembalian, h.iduser, h.idgudangbs,
               COALESCE(d.harga, 0), d.idsatuan, 'pengembalian'
          FROM penukaran_supplier_bs d
          LEFT JOIN penukaran_supplier h ON h.nopenukaransupplier = d.nopenukaransupplier
         WHERE d.nopenukaransupplier = nopenukaransupplier_in
        UNION ALL
        SELECT h.nopenukaransupplier, d.kodebarang, d.qty, h.tglpenukaran, h.iduser, h.idgudangstandart,
               COALESCE(d.harga, 0), d.idsatuan, 'penukaran'
          FROM penukaran_supplier_standart d
          LEFT JOIN penukaran_supplier h ON h.nopenukaransupplier = d.nopenukaransupplier
         WHERE d.nopenukaransupplier = nopenukaransupplier_in;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_selesai = 1;

    OPEN c_barang;
    kunci: LOOP
        FETCH c_barang INTO v_kodebarang;
        IF v_selesai = 1 THEN
            LEAVE kunci;
        END IF;
        DO (SELECT COUNT(*) FROM barang WHERE kodebarang = v_kodebarang FOR UPDATE);
    END LOOP;
    CLOSE c_barang;
    SET v_selesai = 0;

    OPEN c_baris;
    baris: LOOP
        FETCH c_baris INTO v_nomor, v_kodebarang, v_qty, v_tanggal, v_iduser, v_idgudang, v_harga,
            v_idsatuan, v_bagian;
        IF v_selesai = 1 THEN
            LEAVE baris;
        END IF;

        -- Quantity and price per base unit, as on every other card row.
        SET v_faktor = COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                   FROM barang g
                                   JOIN barang_satuan s ON s.kodebarang = g.kodebarang AND s.idsatuan_konv = v_idsatuan
                                  WHERE g.kodebarang = v_kodebarang AND NOT (g.idsatuan <=> v_idsatuan)), 1);
        SET v_qty = v_qty * v_faktor;
        SET v_harga = v_harga / v_faktor;

        SET v_nourut = (SELECT COALESCE(MAX(nourut), 0) + 1 FROM kartu_stok
                         WHERE kodebarang = v_kodebarang AND idgudang = v_idgudang LOCK IN SHARE MODE);
        IF v_bagian = 'pengembalian' AND jenis_in IN ('semua', 'pengembalian') THEN
            INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                    stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
            VALUES (v_kodebarang, v_idgudang, v_nourut, v_nomor, v_tanggal, 0, 0,
                    v_qty, v_harga, 7, -v_qty * v_harga, v_iduser);
        ELSEIF v_bagian = 'penukaran' AND jenis_in IN ('semua', 'penukaran') THEN
            INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                    stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
            VALUES (v_kodebarang, v_idgudang, v_nourut, v_nomor, v_tanggal, v_qty, v_harga,
                    0, 0, 8, v_qty * v_harga, v_iduser);
        END IF;

        INSERT IGNORE INTO barang_stok (kodebarang, idgudang) VALUES (v_kodebarang, v_idgudang);
    END LOOP;
    CLOSE c_baris;
END$$

DROP PROCEDURE IF EXISTS `sp_kartu_stok_returbeli`$$

CREATE PROCEDURE `sp_kartu_stok_returbeli`(IN `noreturbeli_in` VARCHAR(20))
    NOT DETERMINISTIC
    CONTAINS SQL
    SQL SECURITY DEFINER
    COMMENT ''
BEGIN
    DECLARE v_selesai INT DEFAULT 0;
    DECLARE v_nomor VARCHAR(20);
    DECLARE v_tanggal DATETIME;
    DECLARE v_idgudang INT;
    DECLARE v_iduser INT;
    DECLARE v_kodebarang VARCHAR(20);
    DECLARE v_idsatuan INT;
    DECLARE v_qty DECIMAL(19,4);
    DECLARE v_harga DECIMAL(19,4);
    DECLARE v_idsatuan_beli INT;
    DECLARE v_faktor DECIMAL(38,8);
    DECLARE v_nourut INT;
    DECLARE c_barang CURSOR FOR
        SELECT DISTINCT kodebarang FROM returbeli_detail WHERE noreturbeli = noreturbeli_in ORDER BY kodebarang;
    -- A return without lines has nothing to post. The price is the purchase price of the
    -- goods on the returned purchase (one line per goods there), 0 when it is not on it.
    DECLARE c_baris CURSOR FOR
        SELECT r.noreturbeli, r.tanggal, r.idgudang, r.iduser, d.kodebarang, d.idsatuan, d.qty,
               COALESCE(bd.hargabeli, 0), bd.idsatuan
          FROM returbeli r
          JOIN returbeli_detail d ON d.noreturbeli = r.noreturbeli
          LEFT JOIN belidetail bd ON bd.nofaktur = r.nofaktur AND bd.kodebarang = d.kodebarang
         WHERE r.noreturbeli = noreturbeli_in;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_selesai = 1;

    OPEN c_barang;
    kunci: LOOP
        FETCH c_barang INTO v_kodebarang;
        IF v_selesai = 1 THEN
            LEAVE kunci;
        END IF;
        DO (SELECT COUNT(*) FROM barang WHERE kodebarang = v_kodebarang FOR UPDATE);
    END LOOP;
    CLOSE c_barang;
    SET v_selesai = 0;

    OPEN c_baris;
    baris: LOOP
        FETCH c_baris INTO v_nomor, v_tanggal, v_idgudang, v_iduser, v_kodebarang, v_idsatuan, v_qty,
            v_harga, v_idsatuan_beli;
        IF v_selesai = 1 THEN
            LEAVE baris;
        END IF;

        -- The quantity is in the return line's unit, the price in the purchase line's unit;
        -- each is brought to the base unit by its own unit's factor (a return may be entered
        -- in pieces against a purchase in boxes).
        SET v_faktor = COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                   FROM barang g
                                   JOIN barang_satuan s ON s.kodebarang = g.kodebarang AND s.idsatuan_konv = v_idsatuan
                                  WHERE g.kodebarang = v_kodebarang AND NOT (g.idsatuan <=> v_idsatuan)), 1);
        SET v_qty = v_qty * v_faktor;
        SET v_faktor = COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                   FROM barang g
                                   JOIN barang_satuan s ON s.kodebarang = g.kodebarang
                                        AND s.idsatuan_konv = v_idsatuan_beli
                                  WHERE g.kodebarang = v_kodebarang AND NOT (g.idsatuan <=> v_idsatuan_beli)), 1);
        SET v_harga = v_harga / v_faktor;

        SET v_nourut = (SELECT COALESCE(MAX(nourut), 0) + 1 FROM kartu_stok
                         WHERE kodebarang = v_kodebarang AND idgudang = v_idgudang LOCK IN SHARE MODE);
        INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
        VALUES (v_kodebarang, v_idgudang, v_nourut, v_nomor, v_tanggal, 0, 0,
                v_qty, v_harga, 5, v_qty * v_harga, v_iduser);
    END LOOP;
    CLOSE c_baris;
END$$

DROP PROCEDURE IF EXISTS `sp_kartu_stok_returjual`$$

CREATE PROCEDURE `sp_kartu_stok_returjual`(IN `noreturjual_in` VARCHAR(20))
    NOT DETERMINISTIC
    CONTAINS SQL
    SQL SECURITY DEFINER
    COMMENT ''
BEGIN
    DECLARE v_selesai INT DEFAULT 0;
    DECLARE v_nomor VARCHAR(20);
    DECLARE v_tanggal DATETIME;
    DECLARE v_idgudang INT;
    DECLARE v_iduser INT;
    DECLARE v_kodebarang VARCHAR(20);
    DECLARE v_idsatuan INT;
    DECLARE v_qty DECIMAL(19,4);
    DECLARE v_harga DECIMAL(19,4);
    DECLARE v_idsatuan_jual INT;
    DECLARE v_faktor DECIMAL(38,8);
    DECLARE v_nourut INT;
    DECLARE c_barang CURSOR FOR
        SELECT DISTINCT kodebarang FROM returjual_detail WHERE noreturjual = noreturjual_in ORDER BY kodebarang;
    -- A return without lines has nothing to post. A sale may carry one goods on several
    -- lines (a free line beside the paid one, say); the price comes from the first of them
    -- by line number, so each return line gives exactly one card row. 0 when the goods is
    -- not on the sale.
    DECLARE c_baris CURSOR FOR
        SELECT r.noreturjual, r.tanggal, r.idgudangretur, r.iduser, d.kodebarang, d.idsatuan, d.qty,
               COALESCE(jd.hargajual, 0), jd.idsatuan
          FROM returjual r
          JOIN returjual_detail d ON d.noreturjual = r.noreturjual
          LEFT JOIN jualdetail jd ON jd.nonota = r.nonota
               AND jd.nourut = (SELECT MIN(x.nourut) FROM jualdetail x
                                 WHERE x.nonota = r.nonota AND x.kodebarang = d.kodebarang)
         WHERE r.noreturjual = noreturjual_in;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_selesai = 1;

    OPEN c_barang;
    kunci: LOOP
        FETCH c_barang INTO v_kodebarang;
        IF v_selesai = 1 THEN
            LEAVE kunci;
        END IF;
        DO (SELECT COUNT(*) FROM barang WHERE kodebarang = v_kodebarang FOR UPDATE);
    END LOOP;
    CLOSE c_barang;
    SET v_selesai = 0;

    OPEN c_baris;
    baris: LOOP
        FETCH c_baris INTO v_nomor, v_tanggal, v_idgudang, v_iduser, v_kodebarang, v_idsatuan, v_qty,
            v_harga, v_idsatuan_jual;
        IF v_selesai = 1 THEN
            LEAVE baris;
        END IF;

        -- The quantity is in the return line's unit, the price in the sale line's unit; each
        -- is brought to the base unit by its own unit's factor.
        SET v_faktor = COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                   FROM barang g
                                   JOIN barang_satuan s ON s.kodebarang = g.kodebarang AND s.idsatuan_konv = v_idsatuan
                                  WHERE g.kodebarang = v_kodebarang AND NOT (g.idsatuan <=> v_idsatuan)), 1);
        SET v_qty = v_qty * v_faktor;
        SET v_faktor = COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                   FROM barang g
                                   JOIN barang_satuan s ON s.kodebarang = g.kodebarang
                                        AND s.idsatuan_konv = v_idsatuan_jual
                                  WHERE g.kodebarang = v_kodebarang AND NOT (g.idsatuan <=> v_idsatuan_jual)), 1);
        SET v_harga = v_harga / v_faktor;

        SET v_nourut = (SELECT COALESCE(MAX(nourut), 0) + 1 FROM kartu_stok
                         WHERE kodebarang = v_kodebarang AND idgudang = v_idgudang LOCK IN SHARE MODE);
        INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
        VALUES (v_kodebarang, v_idgudang, v_nourut, v_nomor, v_tanggal, v_qty, v_harga,
                0, 0, 6, v_qty * v_harga, v_iduser);
    END LOOP;
    CLOSE c_baris;
END$$

DROP PROCEDURE IF EXISTS `sp_kartu_stok_taking`$$

CREATE PROCEDURE `sp_kartu_stok_taking`(IN `nostoktaking_in` VARCHAR(20))
    NOT DETERMINISTIC
    CONTAINS SQL
    SQL SECURITY DEFINER
    COMMENT ''
BEGIN
    DECLARE v_selesai INT DEFAULT 0;
    DECLARE v_kodebarang VARCHAR(20);
    DECLARE v_idgudang INT;
    DECLARE v_nomor VARCHAR(20);
    DECLARE v_tanggal DATETIME;
    DECLARE v_qty DECIMAL(19,4);
    DECLARE v_iduser INT;
    DECLARE v_harga DECIMAL(19,4);
    DECLARE v_idsatuan INT;
    DECLARE v_faktor DECIMAL(38,8);
    DECLARE v_nourut INT;
    DECLARE v_in DECIMAL(19,4);
    DECLARE v_harga_in DECIMAL(19,4);
    DECLARE v_out DECIMAL(19,4);
    DECLARE v_harga_out DECIMAL(19,4);
    DECLARE c_barang CURSOR FOR
        SELECT DISTINCT kodebarang FROM stoktaking_detail WHERE nostoktaking = nostoktaking_in
         ORDER BY kodebarang;
    DECLARE c_baris CURSOR FOR
        SELECT d.kodebarang, d.idgudang, s.nostoktaking, s.tanggal, d.qty, s.iduser, d.harga, d.idsatuan
          FROM stoktaking_detail d
          LEFT JOIN stoktaking s ON s.nostoktaking = d.nostoktaking
         WHERE d.nostoktaking = nostoktaking_in;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_selesai = 1;

    OPEN c_barang;
    kunci: LOOP
        FETCH c_barang INTO v_kodebarang;
        IF v_selesai = 1 THEN
            LEAVE kunci;
        END IF;
        DO (SELECT COUNT(*) FROM barang WHERE kodebarang = v_kodebarang FOR UPDATE);
    END LOOP;
    CLOSE c_barang;
    SET v_selesai = 0;

    OPEN c_baris;
    baris: LOOP
        FETCH c_baris INTO v_kodebarang, v_idgudang, v_nomor, v_tanggal, v_qty, v_iduser, v_harga,
            v_idsatuan;
        IF v_selesai = 1 THEN
            LEAVE baris;
        END IF;

        SET v_faktor = COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)
                                   FROM barang g
                                   JOIN barang_satuan s ON s.kodebarang = g.kodebarang AND s.idsatuan_konv = v_idsatuan
                                  WHERE g.kodebarang = v_kodebarang AND NOT (g.idsatuan <=> v_idsatuan)), 1);
        SET v_qty = v_qty * v_faktor;
        SET v_harga = v_harga / v_faktor;

        -- The signed quantity decides the direction; a zero line still leaves an all-zero row.
        SET v_in = 0, v_harga_in = 0, v_out = 0, v_harga_out = 0;
        IF v_qty > 0 THEN
            SET v_in = v_qty, v_harga_in = COALESCE(v_harga, 0);
        ELSEIF v_qty < 0 THEN
            SET v_out = -v_qty, v_harga_out = COALESCE(v_harga, 0);
        END IF;

        SET v_nourut = (SELECT COALESCE(MAX(nourut), 0) + 1 FROM kartu_stok
                         WHERE kodebarang = v_kodebarang AND idgudang = v_idgudang LOCK IN SHARE MODE);
        INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, harga_in,
                                stok_out, harga_out, jenistransaksi, harga_saldo, iduser)
        VALUES (v_kodebarang, v_idgudang, v_nourut, v_nomor, v_tanggal, v_in, v_harga_in,
                v_out, v_harga_out, 4, (v_in + v_out) * COALESCE(v_harga, 0), v_iduser);

        INSERT IGNORE INTO barang_stok (kodebarang, idgudang) VALUES (v_kodebarang, v_idgudang);
        -- The adjustment price is a selling price per base unit; tier 1 keeps its own unit (a box
        -- is priced per box). An unchanged price is left exactly as it was: a box of 11000 read as
        -- 916.6667 a piece would come back as 11000.0004. A line without a price keeps the goods'.
        IF v_harga IS NOT NULL THEN
            UPDATE barang_harga h
               SET h.hargajual = v_harga * COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0,
                                                              s.jumlahkonv * s.jumlahasli, NULL)
                                                       FROM barang g
                                                       JOIN barang_satuan s ON s.kodebarang = g.kodebarang
                                                        AND s.idsatuan_konv = h.idsatuan
                                                      WHERE g.kodebarang = h.kodebarang
                                                        AND NOT (g.idsatuan <=> h.idsatuan)), 1)
             WHERE h.kodebarang = v_kodebarang AND h.idharga = 1
               AND NOT (ROUND(h.hargajual / COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0,
                                                               s.jumlahkonv * s.jumlahasli, NULL)
                                                        FROM barang g
                                                        JOIN barang_satuan s ON s.kodebarang = g.kodebarang
                                                         AND s.idsatuan_konv = h.idsatuan
                                                       WHERE g.kodebarang = h.kodebarang
                                                         AND NOT (g.idsatuan <=> h.idsatuan)), 1), 4) <=> v_harga);
        END IF;
    END LOOP;
    CLOSE c_baris;
END$$

DROP PROCEDURE IF EXISTS `sp_kode`$$

CREATE PROCEDURE `sp_kode`(IN `tabel2` VARCHAR(30), OUT `kode2` VARCHAR(20))
    NOT DETERMINISTIC
    CONTAINS SQL
    SQL SECURITY DEFINER
    COMMENT ''
BEGIN
    DECLARE noakhir2 INT;
    DECLARE v_idnomor INT;
    DECLARE v_prefix VARCHAR(5);
    DECLARE v_ada INT DEFAULT 1;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_ada = 0;

    SET kode2 = NULL;
    -- Two rows of one kind fail here ("more than one row"); an unknown kind leaves the
    -- number empty. tempnomor has a handful of rows, so the scan is cheap, and this read
    -- takes no lock, so drawing one kind never waits for a save of another kind.
    SELECT idnomor INTO v_idnomor FROM tempnomor WHERE tabel = tabel2;

    -- The row is locked by primary key until the caller's transaction ends, so a second
    -- workstation drawing the same kind waits and then reads the raised counter. The
    -- guarded update also keeps a call outside a transaction (auto-commit, where the lock
    -- ends with the statement) from handing out a number twice: it retries instead. A row
    -- written without a counter counts from 0 instead of giving empty numbers.
    ambil: WHILE v_ada = 1 DO
        SELECT COALESCE(noakhir, 0) + 1, prefix INTO noakhir2, v_prefix
          FROM tempnomor WHERE idnomor = v_idnomor FOR UPDATE;
        IF v_ada = 1 THEN
            UPDATE tempnomor SET noakhir = noakhir2
             WHERE idnomor = v_idnomor AND COALESCE(noakhir, 0) = noakhir2 - 1;
            IF ROW_COUNT() > 0 THEN
                SET kode2 = CONCAT(v_prefix, RIGHT(10000000 + noakhir2, 7));
                LEAVE ambil;
            END IF;
        END IF;
    END WHILE;
END$$
